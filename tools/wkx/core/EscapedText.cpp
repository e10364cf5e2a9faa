#include "core/EscapedText.h"

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

void AppendEscaped(std::string& line, std::string_view text) {
    // Runs of bytes that stand for themselves are appended whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && c != '\\')
            continue;
        line.append(text.data() + plain, i - plain);
        plain = i + 1;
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
        default: // the other control characters
            line += "\\x";
            line += kHexDigits[byte >> 4];
            line += kHexDigits[byte & 15];
        }
    }
    line.append(text.data() + plain, text.size() - plain);
}
