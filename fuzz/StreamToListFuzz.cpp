// A component stream applied to the designed gift list, then the total and the record
// written again, as the program would do with it.
#include "FuzzInput.h"

#include "components/Form1Tree.h"
#include "persist/properties/PropertyStreaming.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TForm1Tree tree;
    TFuzzInput input(data, size);
    Completes([&] {
        LoadComponent(input, tree.ListView1);
        tree.UpdateTotal();
    });
    TMemoryStream output;
    Completes([&] { StoreComponent(output, tree.ListView1); });
    return 0;
}
