// Number text: any bytes parse or fail cleanly under both separators, and what parses
// formats; the floating-point state is left as it was.
#include "numtext/NumberText.h"

#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (char separator : {'.', ','}) {
        long double value = 0;
        if (TryParseNumber(text, separator, value))
            (void)FormatNumber(value, separator);
        if (std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT) != 0)
            std::abort();
    }
    return 0;
}
