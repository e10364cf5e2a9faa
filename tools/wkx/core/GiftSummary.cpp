#include "core/GiftSummary.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Win1252.h"
#include "components/TGift.h"
#include "components/TListView.h"
#include "core/EscapedText.h"
#include "numtext/NumberText.h"

#include <unicode/unistr.h>

#include <unordered_map>

namespace {
// An empty group is shown as "(ohne)", in as many parentheses as it takes to be no
// group's name.
constexpr std::string_view kNoKey = "ohne";
constexpr std::string_view kPriceOf = "Preis von Geschenk %d \"%s\": %s";

// The failure raised for entry index's price, again with the gift's position (from 1)
// and name before its message, of the same class.
[[noreturn]] void RaiseNamingGift(const TListView& list, int index) {
    const auto named = [&](const Exception& e) {
        return FormatMessage(kPriceOf, index + 1, list.ItemCaption(index), e.Message());
    };
    try {
        throw;
    } catch (const EConvertError& e) {
        throw EConvertError(named(e));
    } catch (const EStringListError& e) {
        throw EStringListError(named(e));
    } catch (const EOverflow& e) {
        throw EOverflow(named(e));
    } catch (const EZeroDivide& e) {
        throw EZeroDivide(named(e));
    } catch (const EInvalidOp& e) {
        throw EInvalidOp(named(e));
    }
}

// The key groups are compared by: without outer blanks, in full Unicode case folding
// ("Straße" and "STRASSE" are one group), as UTF-8.
std::string GroupKey(std::string_view spelling) {
    std::string folded;
    icu::UnicodeString::fromUTF8(Win1252ToUtf8(TrimBlanks(spelling)))
        .foldCase()
        .toUTF8String(folded);
    return folded;
}

void AppendRow(std::string& text, const TSummaryRow& row, char separator) {
    AppendEscaped(text, row.Key);
    for (int count : {row.Gifts, row.Bought, row.Open}) {
        text += '\t';
        text += std::to_string(count);
    }
    for (long double sum : {row.Sum, row.OpenSum}) {
        text += '\t';
        text += FormatNumber(sum, separator);
    }
    text += '\n';
}
} // namespace

TSummary SummarizeGifts(const TListView& list, TSummaryKey key, bool openOnly, char separator) {
    TSummary summary;
    summary.Total.Key = std::string(1, '=');
    std::unordered_map<std::string, std::size_t> groupOf; // GroupKey -> index
    const TGiftField keyField =
        key == TSummaryKey::Person ? TGiftField::ForWhom : TGiftField::Where;

    // As the total: one floating-point environment for all prices, checked after every sum.
    TFloatEnvironment environment;
    const auto add = [&environment](long double& sum, long double value) {
        sum += value;
        environment.CheckResult(sum);
    };
    for (int i = 0; i < list.ItemCount(); ++i) {
        const TGift gift = ReadGiftLenient(list, i);
        const bool bought = gift.IsBought();
        if (openOnly && bought)
            continue;
        // The price as the total reads it: a missing one is the list-index failure.
        long double value = 0;
        try {
            const std::string_view price = GiftField(list, i, TGiftField::Price);
            if (!TryParseNumberIn(environment, price, separator, value))
                RaiseInvalidFloat(price);
        } catch (const Exception&) {
            RaiseNamingGift(list, i);
        }

        const std::string spelling = TrimBlanks(gift.Field(keyField));
        const auto [found, isNew] = groupOf.try_emplace(GroupKey(spelling), summary.Groups.size());
        if (isNew)
            summary.Groups.push_back({spelling});
        TSummaryRow& group = summary.Groups[found->second];

        try {
            for (TSummaryRow* row : {&summary.Total, &group}) {
                ++row->Gifts;
                ++(bought ? row->Bought : row->Open);
                add(row->Sum, value);
                if (!bought)
                    add(row->OpenSum, value);
            }
        } catch (const Exception&) {
            RaiseNamingGift(list, i);
        }
    }
    if (const auto empty = groupOf.find(std::string()); empty != groupOf.end()) {
        std::string mark(kNoKey);
        do
            mark = "(" + mark + ")";
        while (groupOf.contains(GroupKey(mark)));
        summary.Groups[empty->second].Key = mark;
    }
    return summary;
}

std::vector<std::string> SummaryCaptions(TSummaryKey key) {
    return {key == TSummaryKey::Person ? "F\xFCr wen" : "Zu besorgen wo",
            "Geschenke",
            "Besorgt",
            "Offen",
            "Summe",
            "Noch offen"};
}

std::string SummaryText(const TSummary& summary, TSummaryKey key, char separator) {
    std::string text;
    for (const std::string& caption : SummaryCaptions(key))
        text += (text.empty() ? "" : "\t") + caption;
    text += '\n';
    for (const TSummaryRow& group : summary.Groups)
        AppendRow(text, group, separator);
    AppendRow(text, summary.Total, separator);
    return text;
}
