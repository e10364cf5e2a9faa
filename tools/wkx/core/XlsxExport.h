#pragma once
// A gift list as a workbook for spreadsheets (Office Open XML, .xlsx).
#include <functional>
#include <string>

class TListView;

// The workbook's bytes. Sheet "Geschenke": a header row of the designed captions and
// "Betrag", frozen, then every entry in list order with its six texts as text cells in
// the text format, so that no spreadsheet reads one as a formula, number or date, and its
// price as a number cell under "Betrag" (AmountOfPrice; empty when the price is no number
// text, and empty with a warning, BeyondDoubleWarning, when it is beyond a double). Sheet
// "Übersicht": the summary by person as SummarizeGifts gives it, counts and sums as
// number cells; a sum that does not FitsDouble as a text cell written as wkx summary
// writes it, with the warning "Blatt Übersicht, Zeile \"%s\": %s %s ist als Zahl (double)
// nicht darstellbar und steht als Text" (the group, the column, the sum). When the summary
// fails, its message (which names the gift) instead of the rows, and the warning "Blatt
// Übersicht ohne Zahlen: %s". Columns are as wide as their longest text, within limits.
// Warnings are handed over as they arise, in Windows-1252.
// Failures: EConvertError "Zu viele Geschenke für eine Tabelle (%d, höchstens %d)";
// EFCreateError "Datei %s kann nicht erstellt werden" for the temporary file the workbook
// is built in; EWriteError "Stream-Write-Fehler" when writing it fails.
std::string ExportXlsx(const TListView& list, char decimalSeparator,
                       const std::function<void(const std::string&)>& onWarning);
