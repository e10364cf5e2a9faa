// The item block reader: any bytes become entries or a failure of the program, never a
// read outside the block; what was read is written again.
#include "base/Failures.h"
#include "components/Form1Tree.h"
#include "persist/stream/TMemoryStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TForm1Tree tree;
    TMemoryStream input;
    input.Write(data, static_cast<std::int64_t>(size));
    input.SetPosition(0);
    try {
        tree.ListView1.Items().ReadItemBlock(input);
    } catch (const Exception&) {
    }
    TMemoryStream output;
    try {
        tree.ListView1.Items().WriteItemBlock(output);
    } catch (const Exception&) {
    }
    return 0;
}
