#pragma once
// Gifts from a spreadsheet's CSV text: columns found by their header, texts converted to
// Windows-1252 and checked against what a gift list file can hold.
#include "components/TGift.h"

#include <optional>
#include <string_view>
#include <vector>

// The gifts of the CSV bytes, in their order. Encoding: UTF-8, after a byte-order mark or
// without one, when the bytes are well-formed UTF-8; Windows-1252 otherwise. The separator
// is detected from the header line unless given. The first record is the header; columns
// whose header names no field (GiftFieldOfHeader) are ignored, and so is a second column
// for the same field; a field without a column, or a record without that cell, is empty.
// "Schon besorgt" is written "Ja" for ja, true, 1 and x, "Nein" for nein, false, 0 and an
// empty cell (without outer blanks, ignoring letter case); an empty cell in quotes stays
// empty, and any other text stays as it is.
// Failures: the CSV reader's, and EConvertError with the line on which the field begins:
// "Zeile %d: Zeichen U+%s ist in Windows-1252 nicht darstellbar (Spalte %s)",
// "Zeile %d: Text länger als 255 Zeichen (Spalte %s)"; "Zeile 1: Kopfzeile fehlt" for a
// text without records, "Zeile %d: Keine Spalte der Kopfzeile ist bekannt" when the header
// names no field.
std::vector<TGift> ImportGifts(std::string_view csv, std::optional<char> separator);
