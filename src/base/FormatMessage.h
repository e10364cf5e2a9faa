#pragma once
// Fills the %s and %d placeholders of a fixed message, in order. "%%" gives one "%".
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

using TMessageArg = std::variant<std::string_view, std::int64_t>;

std::string FormatMessageArgs(std::string_view format, const TMessageArg* args, std::size_t count);

template <typename... Args> std::string FormatMessage(std::string_view format, const Args&... args) {
    auto toArg = [](const auto& a) -> TMessageArg {
        if constexpr (std::is_integral_v<std::decay_t<decltype(a)>>)
            return static_cast<std::int64_t>(a);
        else
            return std::string_view(a);
    };
    const TMessageArg list[] = {toArg(args)..., TMessageArg(std::string_view())};
    return FormatMessageArgs(format, list, sizeof...(Args));
}

// The text the error box shows for a failure message: one "." is appended when the
// message's last character has a code above 46 (so after letters and digits, not after
// ".", "!", ")" or a blank).
std::string ErrorBoxText(std::string_view message);
