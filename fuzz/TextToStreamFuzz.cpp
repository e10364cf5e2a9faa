// Component text to component stream: any bytes convert or fail with a failure of the
// program; a stream that converts renders as text again.
#include "FuzzInput.h"

#include "persist/notation/StreamToText.h"
#include "persist/notation/TextToStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    TMemoryStream binary;
    if (!Completes([&] { ConvertTextToStream(input, binary); }))
        return 0;
    binary.SetPosition(0);
    TMemoryStream text;
    Completes([&] { ConvertStreamToText(binary, text); });
    return 0;
}
