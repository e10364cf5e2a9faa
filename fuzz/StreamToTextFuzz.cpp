// Component stream to component text: any bytes render or fail with a failure of the program.
#include "FuzzInput.h"

#include "persist/notation/StreamToText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    TMemoryStream text;
    Completes([&] { ConvertStreamToText(input, text); });
    return 0;
}
