#pragma once
// The platform's name tables for colours, cursors and character sets, with the few
// values the list uses by name. Colours with the high byte 0xFF are system colours.
#include "persist/properties/PropertyTable.h"

#include <cstdint>

inline constexpr std::int32_t kSystemColor = static_cast<std::int32_t>(0xFF000000u);
inline constexpr std::int32_t clWindow = kSystemColor | 5;
inline constexpr std::int32_t clWindowText = kSystemColor | 8;
inline constexpr std::int32_t clBtnFace = kSystemColor | 15;

inline constexpr std::int32_t crDefault = 0;
inline constexpr std::int32_t crDrag = -12;

inline constexpr std::int32_t DEFAULT_CHARSET = 1;

extern const TIdentTable kColorNames;
extern const TIdentTable kCursorNames;
extern const TIdentTable kCharsetNames;
