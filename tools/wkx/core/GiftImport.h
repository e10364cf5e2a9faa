#pragma once
// Gifts from a spreadsheet's CSV text: columns found by their header, texts converted to
// Windows-1252 and checked against what a gift list file can hold, and a warning for
// everything that is not taken over or that the program's window will refuse.
#include "components/TGift.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TStream;

struct TImportOptions {
    std::optional<char> Separator; // detected from the header line when not given
    char DecimalSeparator = '.';   // the one the window's total reads prices with
};

// Reads the CSV from the stream record by record and hands over each gift in order as it
// is read, and each warning (a line in Windows-1252, "Zeile %d: ..."), as it arises.
//
// Encoding: each field by itself: as UTF-8 when it is well-formed UTF-8, else as
// Windows-1252; a text in UTF-16 with its byte-order mark is read as UTF-8 (TCsvReader).
// The first record is the header (after a line "sep=C"); a column is taken for the field
// its header names (GiftFieldOfHeader). A column "Betrag" (kAmountCaption) is the price
// when no column holds the price's text; beside one, it is the price where the price's
// cell is blank, and else compared with it: a warning names the row and both values when
// they are not the same number (or text). A warning names every other column, and every
// second column for the same field, as not taken. A field without a column, or a record
// without that cell, is empty. A record whose cells are all empty and unquoted is no gift
// (a blank spreadsheet row); cells beyond the header's columns are warned about when one
// of them holds text. In a record that the export marked in its column
// kFormulaGuardCaption ("ja", or another yes as for "Schon besorgt"), a cell that carries
// the formula guard loses it (RemoveFormulaGuard); every other apostrophe stays, and a
// mark that is neither yes nor no is warned about. "Schon besorgt" is written "Ja" for
// ja, wahr, true, yes, y, x and 1, "Nein" for nein, falsch, false, no, n, 0 and an empty
// cell (without outer blanks, ignoring letter case); an empty cell in quotes stays empty;
// any other text stays as it is, with a warning. A gift is still taken, with a warning,
// when its name or recipient is blank or its price does not read as a number with
// options.DecimalSeparator, which the window refuses or fails its total on.
//
// Failures: the CSV reader's, and EConvertError with the line on which the field begins:
// "Zeile %d: Zeichen U+%s ist in Windows-1252 nicht darstellbar (Spalte %s)",
// "Zeile %d: Text länger als 255 Zeichen (Spalte %s)"; "Zeile 1: Kopfzeile fehlt" for a
// text without records; "Zeile %d: Kopfzeile fehlt, die erste Zeile enthält Daten
// (Spalte %d \"%s\")" when a cell of the first record that names no column is a number (with
// the decimal separator, "," or ".") or a yes or no, as a gift's cells are and a title
// never is; "Zeile %d: Keine Spalte der Kopfzeile ist bekannt" when the header names no
// field. Gifts handed over before a failure stay handed over.
void ImportGifts(TStream& csv, const TImportOptions& options,
                 const std::function<void(const TGift&)>& onGift,
                 const std::function<void(const std::string&)>& onWarning);

// The same for a text held in memory, collecting gifts and warnings.
struct TImportResult {
    std::vector<TGift> Gifts;
    std::vector<std::string> Warnings;
};
TImportResult ImportGifts(std::string_view csv, const TImportOptions& options = {});
