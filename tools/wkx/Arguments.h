#pragma once
// The arguments the wkx commands share. Each raises TUsageError for a value it cannot use.
#include <optional>
#include <string>

// A file argument: a name that does not start with "-", or "-" itself.
bool IsPathArgument(const std::string& argument);
// The decimal separator of --decimal: exactly one Windows-1252 character.
char DecimalArgument(const std::string& argument);
// The decimal separator of the commands: the one of --decimal, else the regional one
// (read from the locale now).
char DecimalSeparatorOr(const std::optional<char>& decimal);
// The field separator of --separator: one ASCII character other than the quote, CR and LF,
// or "tab" for the tabulator.
char SeparatorArgument(const std::string& argument);
