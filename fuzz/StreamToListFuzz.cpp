// A component stream applied to the designed gift list, then the total and the record
// written again, as the program would do with it.
#include "base/Failures.h"
#include "components/Form1Tree.h"
#include "persist/properties/PropertyStreaming.h"
#include "persist/stream/TMemoryStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TForm1Tree tree;
    TMemoryStream input;
    input.Write(data, static_cast<std::int64_t>(size));
    input.SetPosition(0);
    try {
        LoadComponent(input, tree.ListView1);
        tree.UpdateTotal();
    } catch (const Exception&) {
    }
    TMemoryStream output;
    try {
        StoreComponent(output, tree.ListView1);
    } catch (const Exception&) {
    }
    return 0;
}
