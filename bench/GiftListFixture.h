#pragma once
// A gift list of many gifts for the benchmarks, filled as the dialog fills entries, and its
// record as the program writes it.
#include "components/Form1Tree.h"
#include "persist/properties/PropertyStreaming.h"
#include "persist/stream/TMemoryStream.h"

#include <string>

inline void FillGifts(TListView& list, int count) {
    list.BeginItemsUpdate();
    for (int i = 0; i < count; ++i) {
        int index = list.AppendItem();
        list.SetCaption(index, "Geschenk " + std::to_string(i));
        for (const char* text :
             {"F\xFCr Anna", i % 2 ? "Ja" : "Nein", "Kaufhaus", "rot, mit Schleife"})
            list.AddSubItem(index, text);
        list.AddSubItem(index, std::to_string(i % 100) + ",95");
    }
    list.EndItemsUpdate();
}

// The designed list holding `count` gifts, written as its component stream.
inline void WriteGiftRecord(TMemoryStream& stream, int count) {
    TForm1Tree tree;
    FillGifts(tree.ListView1, count);
    StoreComponent(stream, tree.ListView1);
}
