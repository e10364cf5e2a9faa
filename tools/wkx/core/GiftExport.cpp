#include "core/GiftExport.h"

#include "base/Win1252.h"
#include "components/TGift.h"
#include "components/TListView.h"
#include "core/CsvText.h"
#include "core/GiftColumns.h"
#include "numtext/NumberText.h"

#include <nlohmann/json.hpp>

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The header caption of a field's column.
std::string HeaderCaption(const TListView& list, TGiftField field) {
    const int index = static_cast<int>(field);
    if (index < list.ColumnCount()) {
        const std::string& caption = list.Column(index).Caption();
        if (GiftFieldOfHeader(caption) == field)
            return caption;
    }
    return DesignedCaption(field);
}

// A JSON string of a Windows-1252 text, escaped by the JSON library.
std::string JsonString(std::string_view text) {
    return nlohmann::json(Win1252ToUtf8(text)).dump();
}
} // namespace

std::string ExportCsv(const TListView& list, char separator, char decimalSeparator) {
    std::string out(kByteOrderMark);
    std::string cell;
    const auto appendRecord = [&](const TGift& gift, bool guard) {
        for (TGiftField field : kGiftFields) {
            if (field != TGiftField::Name)
                out += separator;
            const std::string& text = gift.Field(field);
            long double amount;
            cell.clear();
            if (guard && NeedsFormulaGuard(text) &&
                !(field == TGiftField::Price && TryParseNumber(text, decimalSeparator, amount)))
                cell += kFormulaGuard;
            cell += Win1252ToUtf8(text);
            AppendCsvField(out, cell, separator, field == TGiftField::Bought && text.empty());
        }
        out += "\r\n";
    };
    TGift header;
    for (TGiftField field : kGiftFields)
        header.Field(field) = HeaderCaption(list, field);
    appendRecord(header, false);
    for (int i = 0; i < list.ItemCount(); ++i)
        appendRecord(ReadGiftLenient(list, i), true);
    return out;
}

std::string ExportJson(const TListView& list, char decimalSeparator) {
    std::string out = "[";
    for (int i = 0; i < list.ItemCount(); ++i) {
        const TGift gift = ReadGiftLenient(list, i);
        long double amount = 0;
        out += i == 0 ? "\n" : ",\n";
        out += "{\"geschenk\": " + JsonString(gift.Name);
        out += ", \"fuerWen\": " + JsonString(gift.ForWhom);
        out += ", \"besorgt\": ";
        out += gift.IsBought() ? "true" : "false";
        out += ", \"wo\": " + JsonString(gift.Where);
        out += ", \"info\": " + JsonString(gift.Info);
        out += ", \"preis\": " + JsonString(gift.Price);
        out += ", \"betrag\": ";
        out += TryParseNumber(gift.Price, decimalSeparator, amount) ? FormatNumber(amount, '.')
                                                                    : "null";
        out += "}";
    }
    out += list.ItemCount() == 0 ? "]\n" : "\n]\n";
    return out;
}
