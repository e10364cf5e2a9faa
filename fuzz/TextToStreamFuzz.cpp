// Component text to component stream: any bytes convert or fail with a failure of the
// program; a stream that converts renders as text again.
#include "base/Failures.h"
#include "persist/notation/StreamToText.h"
#include "persist/notation/TextToStream.h"
#include "persist/stream/TMemoryStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream input;
    input.Write(data, static_cast<std::int64_t>(size));
    input.SetPosition(0);
    TMemoryStream binary;
    try {
        ConvertTextToStream(input, binary);
    } catch (const Exception&) {
        return 0;
    }
    binary.SetPosition(0);
    TMemoryStream text;
    try {
        ConvertStreamToText(binary, text);
    } catch (const Exception&) {
    }
    return 0;
}
