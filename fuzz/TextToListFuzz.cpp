// The whole load of a gift list file at start: text to stream, stream applied to the
// designed list, the total; then the save's record and text.
#include "base/Failures.h"
#include "components/Form1Tree.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TForm1Tree tree;
    TMemoryStream input;
    input.Write(data, static_cast<std::int64_t>(size));
    input.SetPosition(0);
    try {
        LoadRecordFromText(input, tree.ListView1);
        tree.UpdateTotal();
    } catch (const Exception&) {
    }
    TMemoryStream output;
    try {
        SaveRecordAsText(tree.ListView1, output);
    } catch (const Exception&) {
    }
    return 0;
}
