#pragma once
// A changed copy of a gift list, as another copy of the program would leave it: `changes`
// random edits (a third prices changed, a third gifts removed, a third gifts added after
// another), or with every gift changed (its price with an odd seed, its note with an even
// one, so that copies changed with seeds 1 and 2 differ in every gift). The same arguments
// always give the same copy.
#include "components/TGift.h"
#include "components/TListView.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>

inline constexpr unsigned kEveryGift = ~0u;

inline void CopyChanged(const TListView& from, TListView& to, unsigned seed, unsigned changes) {
    const bool all = changes == kEveryGift;
    const int count = from.ItemCount();
    // What happens at each position: 0 price changed, 1 removed, 2 a gift added after it.
    std::mt19937 random(seed);
    std::map<int, unsigned> edits;
    while (!all && count > 0 && edits.size() < std::min(changes, static_cast<unsigned>(count)))
        edits.emplace(static_cast<int>(random() % static_cast<unsigned>(count)), random() % 3);

    TListView::TItemsBatch batch(to);
    to.ReserveItems(count);
    for (int i = 0; i < count; ++i) {
        TGift gift = ReadGiftLenient(from, i);
        const auto edit = edits.find(i);
        if (all && seed % 2 == 1)
            gift.Price += "1";
        else if (all)
            gift.Info += " (ge\xE4ndert)";
        else if (edit != edits.end() && edit->second == 0)
            gift.Price = std::to_string(random() % 1000) + ",99";
        else if (edit != edits.end() && edit->second == 1)
            continue;
        AppendGift(to, gift);
        if (edit != edits.end() && edit->second == 2)
            AppendGift(to, {"Neu " + std::to_string(seed) + "-" + std::to_string(i), "Lena", "Nein",
                            "Markt", "", "5"});
    }
}
