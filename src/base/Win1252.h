#pragma once
// Texts are Windows-1252 byte strings throughout the program. These helpers convert at
// the edges (UTF-8 terminals, file paths, Qt) and compare names the way the component
// streams do: ignoring the letter case of ASCII letters only.
#include <string>
#include <string_view>

// The Unicode code point of one Windows-1252 byte. The five bytes that Windows-1252
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, so every byte has a code point and converts back unchanged.
char32_t Win1252ToUnicode(unsigned char byte);
// The byte for a code point, or -1 when Windows-1252 cannot hold it.
int UnicodeToWin1252(char32_t codePoint);

std::string Win1252ToUtf8(std::string_view text);
// Invalid UTF-8 and code points Windows-1252 cannot hold become the replacement byte.
std::string Utf8ToWin1252(std::string_view text, char replacement = '?');

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);
// Converts well-formed UTF-8 without loss; on the first character that is no well-formed
// UTF-8 or that Windows-1252 cannot hold, gives false and that character's code point in
// failedAt (0xFFFD for a malformed sequence).
bool TryUtf8ToWin1252(std::string_view text, std::string& out, char32_t& failedAt);

// The text with every letter that has a case partner in Windows-1252 in lower case: A-Z,
// the accented capitals À to Þ, Š, Œ, Ž and Ÿ. "ß" has no capital here and stays.
std::string LowerWin1252(std::string_view text);

char UpperAscii(char c);
bool SameTextAscii(std::string_view a, std::string_view b);
