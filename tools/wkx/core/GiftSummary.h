#pragma once
// The gifts of a list grouped by person or by shop: how many, how many bought and open,
// and their sums, each computed exactly as the total computes its sum.
#include <string>
#include <vector>

class TListView;

enum class TSummaryKey { Person, Shop };

struct TSummaryRow {
    // The group's first spelling without outer blanks; for the empty group "(ohne)", or
    // "((ohne))" and so on when a group is called that.
    std::string Key;
    int Gifts = 0;
    int Bought = 0; // "Schon besorgt" is exactly "Ja"
    int Open = 0;
    long double Sum = 0;     // all prices of the group
    long double OpenSum = 0; // the prices of its open gifts
};

struct TSummary {
    std::vector<TSummaryRow> Groups; // in the order in which each group first appears
    TSummaryRow Total;               // over all groups, key "="
};

// Groups compare without their outer blanks and in full Unicode case folding ("Ä" and "ä",
// "Straße" and "STRASSE" are one group). openOnly leaves out the gifts already bought. The
// prices are read with the separator and summed in list order in extended precision; the
// failures are the total's, of the same classes, with the gift they arose at before the
// message ("Preis von Geschenk 3 \"Buch\": ..."): ParseNumber's for a price that is no
// number text, the list-index failure for an entry without a price, EOverflow
// "Gleitkommaüberlauf" for a sum beyond the extended range.
TSummary SummarizeGifts(const TListView& list, TSummaryKey key, bool openOnly, char separator);

// The captions of the six columns: the group's ("Für wen" or "Zu besorgen wo"),
// "Geschenke", "Besorgt", "Offen", "Summe", "Noch offen" (Windows-1252).
std::vector<std::string> SummaryCaptions(TSummaryKey key);

// The header, one line per group and the "=" line: fields separated by TAB, lines ended by
// LF, sums written as the total label writes its number. Windows-1252, like the gifts.
std::string SummaryText(const TSummary& summary, TSummaryKey key, char separator);
