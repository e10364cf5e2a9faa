#include "core/GiftImport.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Win1252.h"
#include "components/ItemBlockLayout.h"
#include "core/CsvText.h"
#include "core/GiftColumns.h"
#include "numtext/NumberText.h"

#include <array>
#include <charconv>

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kNoHeader = "Zeile 1: Kopfzeile fehlt";
constexpr std::string_view kUnknownHeader = "Zeile %d: Keine Spalte der Kopfzeile ist bekannt";
constexpr std::string_view kNotWin1252 =
    "Zeile %d: Zeichen U+%s ist in Windows-1252 nicht darstellbar (Spalte %s)";
constexpr std::string_view kTooLong = "Zeile %d: Text l\xE4nger als 255 Zeichen (Spalte %s)";

constexpr const char* kBoughtYes[] = {"ja", "true", "1", "x"};
constexpr const char* kBoughtNo[] = {"nein", "false", "0", ""};

std::string CodePointText(char32_t cp) {
    char digits[8];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(cp), 16).ptr;
    std::string text(digits, end);
    for (char& c : text)
        c = UpperAscii(c);
    return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

std::string BoughtText(const TCsvField& cell, const std::string& text) {
    if (cell.Quoted && text.empty())
        return text;
    const std::string value = LowerWin1252(TrimBlanks(text));
    for (const char* yes : kBoughtYes)
        if (value == yes)
            return "Ja";
    for (const char* no : kBoughtNo)
        if (value == no)
            return "Nein";
    return text;
}

// One column of the CSV that holds a field.
struct TColumn {
    std::size_t Index = 0;
    std::string Header; // as the CSV names it, Windows-1252
    bool Present = false;
};

class TImport {
public:
    explicit TImport(bool utf8) : m_utf8(utf8) {}

    void ReadHeader(const TCsvRecord& header) {
        bool any = false;
        for (std::size_t i = 0; i < header.size(); ++i) {
            std::string name = header[i].Text;
            char32_t failedAt;
            if (m_utf8 && !TryUtf8ToWin1252(header[i].Text, name, failedAt))
                continue; // a header Windows-1252 cannot hold names no field
            const std::optional<TGiftField> field = GiftFieldOfHeader(name);
            if (!field || m_columns[static_cast<std::size_t>(*field)].Present)
                continue;
            m_columns[static_cast<std::size_t>(*field)] = {i, TrimBlanks(name), true};
            any = true;
        }
        if (!any)
            throw EConvertError(FormatMessage(kUnknownHeader, header[0].Line));
    }

    TGift ReadGift(const TCsvRecord& record) const {
        TGift gift;
        for (TGiftField field : kGiftFields) {
            const TColumn& column = m_columns[static_cast<std::size_t>(field)];
            const TCsvField empty;
            const TCsvField& cell =
                column.Present && column.Index < record.size() ? record[column.Index] : empty;
            std::string text = Text(cell, column);
            gift.Field(field) =
                field == TGiftField::Bought ? BoughtText(cell, text) : std::move(text);
        }
        return gift;
    }

private:
    std::string Text(const TCsvField& cell, const TColumn& column) const {
        std::string text;
        char32_t failedAt = 0;
        if (!m_utf8)
            text = cell.Text;
        else if (!TryUtf8ToWin1252(cell.Text, text, failedAt))
            throw EConvertError(
                FormatMessage(kNotWin1252, cell.Line, CodePointText(failedAt), column.Header));
        if (text.size() > ItemBlockLayout::kMaxTextLength)
            throw EConvertError(FormatMessage(kTooLong, cell.Line, column.Header));
        return text;
    }

    bool m_utf8;
    std::array<TColumn, 6> m_columns{};
};
} // namespace

std::vector<TGift> ImportGifts(std::string_view csv, std::optional<char> separator) {
    if (csv.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        csv.remove_prefix(kByteOrderMark.size());
    const std::vector<TCsvRecord> records =
        ReadCsvRecords(csv, separator ? *separator : DetectCsvSeparator(csv));
    if (records.empty())
        throw EConvertError(std::string(kNoHeader));

    TImport import(IsValidUtf8(csv));
    import.ReadHeader(records[0]);
    std::vector<TGift> gifts;
    gifts.reserve(records.size() - 1);
    for (std::size_t i = 1; i < records.size(); ++i)
        gifts.push_back(import.ReadGift(records[i]));
    return gifts;
}
