#pragma once
// The differences of two gift lists as wkx diff prints them, one line each (texts in
// Windows-1252): first each column whose width differs ("~ Spalte 2: Breite 90 -> 120"),
// then the gifts in list order: "- N" and the texts of a gift only the first list holds, at
// its position N there (counted from 1); "+ N" and the texts of one only the second list
// holds, at its position there; "~ N" (or "~ N/M" when the positions differ) for a gift both
// hold changed, its caption in the first list and each part that differs as
// "Name: old -> new". Texts are escaped as wkx show escapes them; a part one entry lacks is
// "(fehlt)".
#include "components/TListView.h"

#include <cstddef>
#include <functional>
#include <string_view>

// Hands the lines to write a piece at a time; gives how many lines there are (0: the lists
// are the same).
std::size_t WriteListDifferences(const TListView& first, const TListView& second,
                                 const std::function<void(std::string_view lines)>& write);
