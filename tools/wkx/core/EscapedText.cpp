#include "core/EscapedText.h"

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

void AppendEscaped(std::string& line, std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\n':
            line += "\\n";
            break;
        default:
            if (byte < 32) {
                line += "\\x";
                line += kHexDigits[byte >> 4];
                line += kHexDigits[byte & 15];
            } else {
                line += c;
            }
        }
    }
}
