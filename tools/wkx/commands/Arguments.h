#pragma once
// Parsing a command's arguments from its declaration, and the checks of the values that
// several commands share. Each check raises TUsageError for a value it cannot use.
#include "commands/Commands.h"

#include <optional>
#include <string>
#include <string_view>

// A file argument: a name that does not start with "-", or "-" itself.
bool IsPathArgument(const std::string& argument);
// --decimal C: exactly one Windows-1252 character, given as that one byte.
std::string DecimalArgument(std::string_view option, const std::string& value);
// --separator C: one ASCII character other than the quote, CR and LF, or "tab" for the
// tabulator; given as that one byte.
std::string SeparatorArgument(std::string_view option, const std::string& value);
// A file as an option's value (--into FILE).
std::string FileArgument(std::string_view option, const std::string& value);

// The decimal separator of the commands: the one of --decimal, else the regional one
// (read from the locale now).
char DecimalSeparatorOr(const std::optional<std::string>& decimal);

// --decimal C, as every command that reads or writes prices declares it.
inline constexpr TOption kDecimalOption = {
    .Name = "--decimal",
    .Value = "C",
    .Help = "Dezimaltrennzeichen (sonst das der Regionaleinstellung)",
    .Check = DecimalArgument,
};
