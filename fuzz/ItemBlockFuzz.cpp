// The item block reader: any bytes become entries or a failure of the program, never a
// read outside the block; what was read is written again.
#include "FuzzInput.h"

#include "components/Form1Tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TForm1Tree tree;
    TFuzzInput input(data, size);
    Completes([&] { tree.ListView1.Items().ReadItemBlock(input); });
    TMemoryStream output;
    Completes([&] { tree.ListView1.Items().WriteItemBlock(output); });
    return 0;
}
