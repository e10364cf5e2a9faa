/*
 * Builds test data for the list: gifts for a fixed recipient, a gift list file written from a
 * throwaway form tree, and conversion between list entries and rows of QStrings, caption first,
 * through ToQString and FromQString.
 */
#include "ListEntries.h"

#include "app/QtText.h"
#include "components/Form1Tree.h"
#include "persist/file/GiftListFile.h"

TGift PricedGift(std::string name, std::string price) {
    TGift gift{.Name = std::move(name),
               .ForWhom = "Anna",
               .Where = "Laden",
               .Info = "rot",
               .Price = std::move(price)};
    gift.SetBought(true);
    return gift;
}

void StoreGifts(const std::string& folder, const std::vector<TGift>& gifts) {
    TForm1Tree tree;
    for (const TGift& gift : gifts)
        AppendGift(tree.ListView1, gift);
    // The file object takes its folder through a callable, here one returning the given folder.
    TGiftListFile([&] { return folder; }).SaveGiftList(tree.ListView1);
}

QStringList RowOf(const TListView& list, int index) {
    QStringList row{ToQString(list.Item(index).Caption)};
    for (const std::string& subItem : list.Item(index).SubItems)
        row << ToQString(subItem);
    return row;
}

QList<QStringList> RowsOf(const TListView& list) {
    QList<QStringList> rows;
    for (int i = 0; i < list.ItemCount(); ++i)
        rows << RowOf(list, i);
    return rows;
}

void AppendRow(TListView& list, const QStringList& row) {
    const int index = list.AppendItem();
    // value(0) gives an empty QString on an empty row instead of reading out of range.
    list.SetCaption(index, FromQString(row.value(0)));
    for (qsizetype k = 1; k < row.size(); ++k)
        list.AddSubItem(index, FromQString(row[k]));
}
