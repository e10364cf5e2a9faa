#pragma once
// Entries for the window tests: a gift as the tests use it, and a list's entries as rows of
// QStrings, caption first, then every sub-item the entry has, for comparing whole entries
// and for entries of any shape, as only a file can bring them.
#include "components/TGift.h"
#include "components/TListView.h"

#include <QList>
#include <QStringList>

#include <string>
#include <vector>

// A gift for Anna, bought, from "Laden" with the note "rot", at the given price.
TGift PricedGift(std::string name, std::string price);
// Writes a gift list file of these gifts into folder (which ends in "/"), as a close would.
void StoreGifts(const std::string& folder, const std::vector<TGift>& gifts);

QStringList RowOf(const TListView& list, int index);
QList<QStringList> RowsOf(const TListView& list);
// Appends an entry: the first text is its caption, the others its sub-items.
void AppendRow(TListView& list, const QStringList& row);
