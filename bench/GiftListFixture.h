#pragma once
// A gift list of many gifts for the benchmarks, filled as the dialog fills entries, and its
// record as the program writes it.
#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "persist/properties/PropertyStreaming.h"
#include "persist/stream/TMemoryStream.h"

#include <string>

inline void FillGifts(TListView& list, int count) {
    list.BeginItemsUpdate();
    TGift gift{.ForWhom = "F\xFCr Anna", .Where = "Kaufhaus", .Info = "rot, mit Schleife"};
    for (int i = 0; i < count; ++i) {
        gift.Name = "Geschenk " + std::to_string(i);
        gift.SetBought(i % 2 != 0);
        gift.Price = std::to_string(i % 100) + ",95";
        AppendGift(list, gift);
    }
    list.EndItemsUpdate();
}

// The designed list holding `count` gifts, written as its component stream.
inline void WriteGiftRecord(TMemoryStream& stream, int count) {
    TForm1Tree tree;
    FillGifts(tree.ListView1, count);
    StoreComponent(stream, tree.ListView1);
}
