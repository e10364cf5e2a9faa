#include "core/CsvText.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"

namespace {
constexpr std::string_view kUnclosedQuote = "Zeile %d: Anf\xFChrungszeichen nicht geschlossen";
constexpr std::string_view kTextAfterQuote = "Zeile %d: Nach dem schlie\xDF"
                                             "enden Anf\xFChrungszeichen fehlt das Trennzeichen";

[[noreturn]] void Fail(std::string_view message, int line) {
    throw EParserError(FormatMessage(message, line));
}

// Reads the text field by field, counting physical lines (CR LF, LF, CR).
class TCsvReader {
public:
    TCsvReader(std::string_view text, char separator) : m_text(text), m_separator(separator) {}

    std::vector<TCsvRecord> ReadAll() {
        std::vector<TCsvRecord> records;
        while (!AtEnd()) {
            if (SkipLineEnd())
                continue; // an empty line
            TCsvRecord record;
            do
                record.push_back(ReadField());
            while (Skip(m_separator));
            SkipLineEnd();
            records.push_back(std::move(record));
        }
        return records;
    }

private:
    bool AtEnd() const { return m_at == m_text.size(); }
    bool Skip(char c) {
        if (AtEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    bool AtFieldEnd() const {
        return AtEnd() || m_text[m_at] == m_separator || m_text[m_at] == '\r' ||
               m_text[m_at] == '\n';
    }
    // Passes over one line end, if one stands here.
    bool SkipLineEnd() {
        if (Skip('\n') || (Skip('\r') && (Skip('\n'), true))) {
            ++m_line;
            return true;
        }
        return false;
    }

    TCsvField ReadField() {
        TCsvField field;
        field.Line = m_line;
        if (!Skip('"')) {
            const std::size_t start = m_at;
            while (!AtFieldEnd())
                ++m_at;
            field.Text.assign(m_text.substr(start, m_at - start));
            return field;
        }
        field.Quoted = true;
        for (;;) {
            if (AtEnd())
                Fail(kUnclosedQuote, field.Line);
            if (Skip('"')) {
                if (!Skip('"'))
                    break;
                field.Text += '"';
                continue;
            }
            const char c = m_text[m_at];
            if (c == '\r' || c == '\n') {
                const std::size_t start = m_at;
                SkipLineEnd();
                field.Text.append(m_text.substr(start, m_at - start));
                continue;
            }
            field.Text += c;
            ++m_at;
        }
        if (!AtFieldEnd())
            Fail(kTextAfterQuote, m_line);
        return field;
    }

    std::string_view m_text;
    char m_separator;
    std::size_t m_at = 0;
    int m_line = 1;
};
} // namespace

void AppendCsvField(std::string& out, std::string_view field, char separator, bool quote) {
    if (!quote &&
        field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

char DetectCsvSeparator(std::string_view text) {
    constexpr char kCandidates[] = {',', ';', '\t'};
    int counts[3] = {};
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\r' || c == '\n'))
            break;
        else if (!quoted)
            for (int k = 0; k < 3; ++k)
                counts[k] += c == kCandidates[k];
    }
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best])
            best = k;
    return kCandidates[best];
}

std::vector<TCsvRecord> ReadCsvRecords(std::string_view text, char separator) {
    return TCsvReader(text, separator).ReadAll();
}
