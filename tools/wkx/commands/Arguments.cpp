/*
 * Turns a command's arguments into a TParsedArguments, using only the command's declared options
 * and files. ParseArguments works from left to right: a path argument fills the next declared
 * file, and anything else has to match a declared option name exactly and only once. When an
 * option declares a value, the next argument is taken as that value and checked by the option's
 * Check, its Choices or its BadChoice message. Every refusal is a TUsageError whose message is
 * Windows-1252 text, with the user's arguments converted from UTF-8. Synopsis and OptionUsage
 * build the usage lines from the same declarations.
 */
#include "commands/Arguments.h"
#include "commands/Commands.h"

#include "base/FormatMessage.h"
#include "base/Win1252.h"
#include "numtext/NumberText.h"

#include <algorithm>

namespace {
constexpr std::string_view kUnknownOption = "unbekannte Option '%s'";
constexpr std::string_view kTwice = "%s ist doppelt angegeben";
constexpr std::string_view kNoValue = "%s erwartet einen Wert";
constexpr std::string_view kNoChoice = "%s erwartet %s";
constexpr std::string_view kSurplus = "\xFC"
                                      "berz\xE4hliges Argument '%s'";
constexpr std::string_view kMissing = "%s fehlt";
constexpr std::string_view kOneCharacter = "%s erwartet ein Zeichen, nicht '%s'";
constexpr std::string_view kSeparator =
    "%s erwartet ein Zeichen (nicht \", CR oder LF) oder tab, nicht '%s'";
constexpr std::string_view kFileValue = "%s erwartet eine Datei, nicht '%s'";

// An argument as a message shows it: the command line is UTF-8, messages Windows-1252.
std::string Shown(std::string_view argument) {
    return Utf8ToWin1252(argument);
}

// Declared noreturn, so callers need no return statement after a refusal.
[[noreturn]] void Refuse(std::string message) {
    throw TUsageError{std::move(message)};
}

// "person oder shop", "csv, json oder xlsx".
std::string Alternatives(std::span<const std::string_view> choices) {
    std::string text;
    // Separators are chosen by position: for three choices, i=1 adds ", " and i=2, the last, adds
    // " oder ". A single choice is written alone.
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0)
            text += i + 1 == choices.size() ? " oder " : ", ";
        text += choices[i];
    }
    return text;
}

// What an option without its value, or with one not among its choices, lacks.
[[noreturn]] void RefuseValue(const TOption& option) {
    // An option without Choices only lacks a value; one with Choices lists them in the message.
    if (option.Choices.empty())
        Refuse(FormatMessage(kNoValue, option.Name));
    Refuse(FormatMessage(kNoChoice, option.Name, Alternatives(option.Choices)));
}

// "C", or "person|shop".
std::string ValueInSynopsis(const TOption& option) {
    std::string text;
    for (std::string_view choice : option.Choices)
        text += (text.empty() ? "" : "|") + std::string(choice);
    // The joined text is only used when Choices is non-empty; otherwise the placeholder Value,
    // such as "C", stands in the synopsis.
    return option.Choices.empty() ? std::string(option.Value) : text;
}

std::string ValueOf(const TOption& option, const std::string& value) {
    // Check takes precedence over Choices and does its own refusing.
    if (option.Check)
        return option.Check(option.Name, value);
    if (std::find(option.Choices.begin(), option.Choices.end(), value) != option.Choices.end())
        return value;
    // BadChoice is a format string with one %s, which receives the rejected value.
    if (!option.BadChoice.empty())
        Refuse(FormatMessage(option.BadChoice, Shown(value)));
    // RefuseValue never returns, so ValueOf needs no return at its end.
    RefuseValue(option);
}
} // namespace

std::optional<std::string> TParsedArguments::Value(std::string_view option) const {
    // Options are stored in the order they were given, and the first one with that name answers.
    for (const auto& [name, value] : m_options)
        if (name == option)
            return value;
    return std::nullopt;
}

const std::string& TParsedArguments::File(std::size_t i) const {
    // The static "-" keeps the returned reference valid, so a file that was not given reads as
    // standard input or output.
    static const std::string standard = "-";
    return i < m_files.size() ? m_files[i] : standard;
}

TParsedArguments ParseArguments(const TCommand& command, std::span<const std::string> arguments) {
    TParsedArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Arguments are checked as files first, so "-" fills a file slot. Once every declared file
        // is filled, the next one is refused as surplus.
        if (IsPathArgument(argument)) {
            if (parsed.m_files.size() == command.Files.size())
                Refuse(FormatMessage(kSurplus, Shown(argument)));
            parsed.m_files.push_back(argument);
            continue;
        }
        const auto option =
            std::find_if(command.Options.begin(), command.Options.end(),
                         [&](const TOption& declared) { return declared.Name == argument; });
        if (option == command.Options.end())
            Refuse(FormatMessage(kUnknownOption, Shown(argument)));
        // A second occurrence of the same option is refused, even when its value is the same.
        if (parsed.Has(option->Name))
            Refuse(FormatMessage(kTwice, option->Name));
        std::string value;
        // An option with an empty Value is a flag and is stored with an empty value.
        if (!option->Value.empty()) {
            if (i + 1 == arguments.size())
                RefuseValue(*option);
            // ++i consumes the value, so a value that starts with '-' is never taken for an
            // option.
            value = ValueOf(*option, arguments[++i]);
        }
        parsed.m_options.emplace_back(option->Name, std::move(value));
    }
    if (parsed.m_files.size() < command.Required)
        Refuse(FormatMessage(kMissing, command.Files[parsed.m_files.size()]));
    return parsed;
}

std::string OptionUsage(const TOption& option) {
    return std::string(option.Name) + (option.Value.empty() ? "" : " " + ValueInSynopsis(option));
}

std::string Synopsis(const TCommand& command) {
    std::string text(command.Name);
    for (const TOption& option : command.Options)
        text += " [" + OptionUsage(option) + "]";
    // Optional files nest: [IN [OUT]].
    for (std::size_t i = 0; i < command.Files.size(); ++i)
        text += (i < command.Required ? " " : " [") + std::string(command.Files[i]);
    if (command.Files.size() > command.Required)
        text += std::string(command.Files.size() - command.Required, ']');
    return text;
}

bool IsPathArgument(const std::string& argument) {
    // An empty argument is neither a file nor an option, so the parser refuses it as an unknown
    // option.
    return !argument.empty() && (argument[0] != '-' || argument == "-");
}

std::string DecimalArgument(std::string_view option, const std::string& value) {
    const std::string bytes = Utf8ToWin1252(value, '\0');
    // The value has to convert to exactly one non-zero byte: "," passes, while ",," or a character
    // that converts to '\0' is refused.
    if (bytes.size() != 1 || bytes[0] == '\0')
        Refuse(FormatMessage(kOneCharacter, option, Shown(value)));
    return bytes;
}

std::string SeparatorArgument(std::string_view option, const std::string& value) {
    // "tab" is matched without regard to ASCII case.
    if (SameTextAscii(value, "tab"))
        return "\t";
    // value[0] <= 0 refuses NUL and, where char is signed, every byte from 0x80 up. A multi-byte
    // UTF-8 character already fails on its length.
    if (value.size() != 1 || value[0] <= 0 || value[0] == '"' || value[0] == '\r' ||
        value[0] == '\n')
        Refuse(FormatMessage(kSeparator, option, Shown(value)));
    return value;
}

std::string FileArgument(std::string_view option, const std::string& value) {
    // This keeps "--into --x" from taking an option as the file.
    if (!IsPathArgument(value))
        Refuse(FormatMessage(kFileValue, option, Shown(value)));
    return value;
}

char DecimalSeparatorOr(const std::optional<std::string>& decimal) {
    // The locale's format is loaded on every call, even when --decimal makes it unnecessary.
    LoadNumberFormat();
    // Only the first byte is used; DecimalArgument guarantees there is exactly one.
    return decimal ? (*decimal)[0] : NumberFormat.DecimalSeparator;
}
