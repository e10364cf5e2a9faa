#pragma once
// Comma-separated values as RFC 4180 has them: a field is quoted when it holds the
// separator, a quote, CR or LF, and a quote inside it is doubled; records end with CR LF.
// The reader also takes LF or CR alone as a line end and knows the physical line on which
// each field begins, so that a failure can name it. Bytes are taken as they come: the
// separator, the quote and the line ends are ASCII, which no UTF-8 sequence contains.
#include <string>
#include <string_view>
#include <vector>

// Appends the field, quoted when it must be, or always when quote is set.
void AppendCsvField(std::string& out, std::string_view field, char separator, bool quote = false);

struct TCsvField {
    std::string Text;
    int Line = 0;        // the physical line, from 1, on which the field begins
    bool Quoted = false; // written in quotes (so an empty quoted field is no missing value)
};
using TCsvRecord = std::vector<TCsvField>;

// The separator a text uses: of ",", ";" and TAB the one its first line holds most often
// outside quotes (in this order when they tie); "," when it holds none of them.
char DetectCsvSeparator(std::string_view text);

// All records of the text. An empty line is no record. A quoted field runs to its closing
// quote, over line ends too; only the separator or a line end may follow that quote. A
// quote inside an unquoted field is taken as it stands. Failures, EParserError:
// "Zeile %d: Anführungszeichen nicht geschlossen" with the line on which the field begins;
// "Zeile %d: Nach dem schließenden Anführungszeichen fehlt das Trennzeichen" with the line of
// that quote.
std::vector<TCsvRecord> ReadCsvRecords(std::string_view text, char separator);
