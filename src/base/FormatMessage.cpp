#include "base/FormatMessage.h"

#include <charconv>

std::string FormatMessageArgs(std::string_view format, const TMessageArg* args, std::size_t count) {
    std::string out;
    out.reserve(format.size() + 32);
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        char kind = format[++i];
        if (kind == '%') {
            out += '%';
            continue;
        }
        if (next >= count) {
            out += '%';
            out += kind;
            continue;
        }
        const TMessageArg& arg = args[next++];
        if (const auto* text = std::get_if<std::string_view>(&arg)) {
            out += *text;
        } else {
            char buffer[24];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<std::int64_t>(arg));
            out.append(buffer, result.ptr);
        }
    }
    return out;
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}
