#include "core/CsvText.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "persist/stream/TMemoryView.h"

namespace {
constexpr std::string_view kUnclosedQuote = "Zeile %d: Anf\xFChrungszeichen nicht geschlossen";
constexpr std::string_view kTextAfterQuote = "Zeile %d: Nach dem schlie\xDF"
                                             "enden Anf\xFChrungszeichen fehlt das Trennzeichen";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kPieceSize = std::size_t{1} << 16;

[[noreturn]] void Fail(std::string_view message, int line) {
    throw EParserError(FormatMessage(message, line));
}

// Looks for the end of the first line outside quotes from `from` on, the quotes before it
// counted in `quoted`; where it ends, or npos when the text does not reach it yet.
std::size_t FirstLineEnd(std::string_view text, std::size_t from, bool& quoted) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (!quoted && (text[i] == '\r' || text[i] == '\n'))
            return i;
    }
    return std::string_view::npos;
}

std::size_t FirstLineEnd(std::string_view text) {
    bool quoted = false;
    return FirstLineEnd(text, 0, quoted);
}
} // namespace

TCsvReader::TCsvReader(TStream& input, std::optional<char> separator)
    : m_input(input), m_buffer(new char[kPieceSize]) {
    // The first line is read whole before anything else: it decides the separator.
    bool quoted = false;
    std::size_t scanned = 0;
    while (FirstLineEnd(m_head, scanned, quoted) == std::string_view::npos && Fill()) {
        scanned = m_head.size();
        m_head.append(m_piece);
    }
    if (std::string_view(m_head).substr(0, kByteOrderMark.size()) == kByteOrderMark)
        m_head.erase(0, kByteOrderMark.size());
    m_separator = separator ? *separator : DetectCsvSeparator(m_head);
    m_piece = m_head;
    m_at = 0;
}

TCsvReader::~TCsvReader() = default;

// The next piece of the stream into m_piece; false at its end.
bool TCsvReader::Fill() {
    if (m_inputDone)
        return false;
    const std::int64_t got = m_input.Read(m_buffer.get(), static_cast<std::int64_t>(kPieceSize));
    if (got <= 0) {
        m_inputDone = true;
        return false;
    }
    m_piece = std::string_view(m_buffer.get(), static_cast<std::size_t>(got));
    m_at = 0;
    return true;
}

bool TCsvReader::AtEnd() {
    return m_at == m_piece.size() && !Fill();
}

bool TCsvReader::Skip(char c) {
    if (AtEnd() || m_piece[m_at] != c)
        return false;
    ++m_at;
    return true;
}

bool TCsvReader::AtFieldEnd() {
    if (AtEnd())
        return true;
    const char c = m_piece[m_at];
    return c == m_separator || c == '\r' || c == '\n';
}

// Passes over one line end (CR LF, LF or CR), if one stands here.
bool TCsvReader::SkipLineEnd() {
    if (Skip('\n') || (Skip('\r') && (Skip('\n'), true))) {
        ++m_line;
        return true;
    }
    return false;
}

void TCsvReader::ReadField(TCsvField& field) {
    field.Text.clear();
    field.Line = m_line;
    field.Quoted = Skip('"');
    if (!field.Quoted) {
        while (!AtFieldEnd()) {
            const std::size_t start = m_at;
            while (m_at < m_piece.size() && m_piece[m_at] != m_separator && m_piece[m_at] != '\r' &&
                   m_piece[m_at] != '\n')
                ++m_at;
            field.Text.append(m_piece.substr(start, m_at - start));
        }
        return;
    }
    for (;;) {
        if (AtEnd())
            Fail(kUnclosedQuote, field.Line);
        if (Skip('"')) {
            if (!Skip('"'))
                break;
            field.Text += '"';
            continue;
        }
        const char c = m_piece[m_at];
        if (c == '\r' || c == '\n') {
            // The line end as it stands: CR LF, LF or CR.
            ++m_at;
            field.Text += c;
            if (c == '\r' && Skip('\n'))
                field.Text += '\n';
            ++m_line;
            continue;
        }
        const std::size_t start = m_at;
        while (m_at < m_piece.size() && m_piece[m_at] != '"' && m_piece[m_at] != '\r' &&
               m_piece[m_at] != '\n')
            ++m_at;
        field.Text.append(m_piece.substr(start, m_at - start));
    }
    if (!AtFieldEnd())
        Fail(kTextAfterQuote, m_line);
}

bool TCsvReader::Next(TCsvRecord& record) {
    while (!AtEnd() && SkipLineEnd()) {
        // an empty line
    }
    if (AtEnd())
        return false;
    std::size_t count = 0;
    do {
        if (count == record.size())
            record.emplace_back();
        ReadField(record[count++]);
    } while (Skip(m_separator));
    record.resize(count);
    SkipLineEnd();
    return true;
}

bool NeedsFormulaGuard(std::string_view text) {
    const std::size_t start = text.find_first_not_of(kFormulaGuard);
    return start != std::string_view::npos &&
           std::string_view("=+-@\t\r").find(text[start]) != std::string_view::npos;
}

void RemoveFormulaGuard(std::string& text) {
    if (!text.empty() && text[0] == kFormulaGuard && NeedsFormulaGuard(text))
        text.erase(0, 1);
}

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
    text = text.substr(0, FirstLineEnd(text));
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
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
    TMemoryView input(text.data(), static_cast<std::int64_t>(text.size()));
    TCsvReader reader(input, separator);
    std::vector<TCsvRecord> records;
    TCsvRecord record;
    while (reader.Next(record))
        records.push_back(record);
    return records;
}
