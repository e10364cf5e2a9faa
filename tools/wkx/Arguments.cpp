#include "Arguments.h"
#include "Commands.h"

#include "base/Win1252.h"
#include "numtext/NumberText.h"

bool IsPathArgument(const std::string& argument) {
    return !argument.empty() && (argument[0] != '-' || argument == "-");
}

char DecimalArgument(const std::string& argument) {
    const std::string bytes = Utf8ToWin1252(argument, '\0');
    if (bytes.size() != 1 || bytes[0] == '\0')
        throw TUsageError();
    return bytes[0];
}

char DecimalSeparatorOr(const std::optional<char>& decimal) {
    LoadNumberFormat();
    return decimal.value_or(NumberFormat.DecimalSeparator);
}

char SeparatorArgument(const std::string& argument) {
    if (SameTextAscii(argument, "tab"))
        return '\t';
    if (argument.size() != 1 || argument[0] <= 0 || argument[0] == '"' || argument[0] == '\r' ||
        argument[0] == '\n')
        throw TUsageError();
    return argument[0];
}
