// Component stream to component text: any bytes render or fail with a failure of the program.
#include "base/Failures.h"
#include "persist/notation/StreamToText.h"
#include "persist/stream/TMemoryStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream input;
    input.Write(data, static_cast<std::int64_t>(size));
    input.SetPosition(0);
    TMemoryStream text;
    try {
        ConvertStreamToText(input, text);
    } catch (const Exception&) {
    }
    return 0;
}
