#pragma once
// A text of a gift on one line of wkx's line-oriented output: the backslash, TAB, CR, LF
// and the other control characters are written as escapes (\\, \t, \r, \n, \xHH).
#include <string>
#include <string_view>

void AppendEscaped(std::string& line, std::string_view text);
