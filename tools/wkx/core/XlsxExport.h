#pragma once
// A gift list as a workbook for spreadsheets (Office Open XML, .xlsx).
#include <string>

class TListView;

// The workbook's bytes. Sheet "Geschenke": a header row of the designed captions and
// "Betrag", frozen, then every entry in list order with its six texts as text cells in
// the text format, so that no spreadsheet reads one as a formula, number or date, and its
// price as a number cell under "Betrag" (read with the decimal separator as the total
// reads it; empty when it does not read or is beyond the spreadsheet's numbers). Sheet
// "Übersicht": the summary by person as SummarizeGifts gives it, counts and sums as
// number cells; when the summary fails, its message instead of the rows. Columns are as
// wide as their longest text, within limits.
// Failures: EConvertError "Zu viele Geschenke für eine Tabelle (%d, höchstens %d)";
// EFCreateError "Datei %s kann nicht erstellt werden" for the temporary file the workbook
// is built in; EWriteError "Stream-Write-Fehler" when writing it fails.
std::string ExportXlsx(const TListView& list, char decimalSeparator);
