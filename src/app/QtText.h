#pragma once
// The one place where Windows-1252 byte strings meet QString. Every byte 0-255 maps to a
// code point and back unchanged; a character typed by the user that Windows-1252 cannot
// hold is stored as "?".
#include <QString>

#include <string>
#include <string_view>

QString ToQString(std::string_view bytes);
std::string FromQString(const QString& text);
