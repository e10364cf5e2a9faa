#pragma once
// A gift list's entries for spreadsheets and other programs: CSV and JSON, in UTF-8.
#include <string>

class TListView;

// Every entry with its six texts in list order, as CSV (RFC 4180, CR LF) in UTF-8 after a
// byte-order mark, under a header of the column captions: the list's own caption of each
// column where it names that column's field for the import, else the designed caption, so
// that the import always finds its columns again. An empty "Schon besorgt" is written in
// quotes, which the import keeps as the empty text. A text that a spreadsheet would take
// for a formula carries the formula guard (NeedsFormulaGuard), which the import takes
// away again; a price that reads as a number with the decimal separator does not need it.
std::string ExportCsv(const TListView& list, char separator, char decimalSeparator);

// Every entry as an object of a JSON array (RFC 8259), one object a line, in UTF-8:
// "geschenk", "fuerWen", "besorgt" (true exactly for "Ja"), "wo", "info", "preis" (the
// text as typed) and "betrag": the price read with the decimal separator as the total
// reads it, written as the total writes a number (15 significant digits, "." and an
// exponent where the total uses one), or null when the price is no number text.
std::string ExportJson(const TListView& list, char decimalSeparator);
