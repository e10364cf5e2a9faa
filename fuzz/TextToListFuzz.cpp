// The whole load of a gift list file at start: text to stream, stream applied to the
// designed list, the total; then the save's record and text.
#include "FuzzInput.h"

#include "components/Form1Tree.h"
#include "persist/file/RecordText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TForm1Tree tree;
    TFuzzInput input(data, size);
    Completes([&] {
        LoadRecordFromText(input, tree.ListView1);
        tree.UpdateTotal();
    });
    TMemoryStream output;
    Completes([&] { SaveRecordAsText(tree.ListView1, output); });
    return 0;
}
