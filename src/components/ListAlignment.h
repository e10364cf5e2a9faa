#pragma once
// How the entries of a later list stand to those of an earlier one, for comparing and merging
// gift lists. Entries are compared as whole records: the caption, every sub-item, the numbers
// an entry carries and its sub-item image indexes. Equal entries are matched first, over their
// hashes (SequenceMatch). Between two matched stretches, an entry of the earlier list and one
// of the later list are the same gift changed when they have the same caption, or when only
// their captions differ (a gift renamed); any other entry is removed or new.
#include "components/TListView.h"

#include <cstdint>
#include <span>
#include <vector>

// An entry's hash over its whole record.
std::uint64_t EntryHash(const TItemView& entry);
// The hash of every entry of a list, in list order.
std::vector<std::uint64_t> EntryHashes(const TListView& list);
// Whether two entries are equal as whole records.
bool SameEntry(const TItemView& a, const TItemView& b);

struct TListAlignment {
    // For each entry of the earlier list: the index of the same gift in the later list, or -1
    // when the later list no longer holds it.
    std::vector<std::int32_t> LaterOf;
    // For each entry of the later list: the index of the same gift in the earlier list, or -1
    // for a gift the later list added.
    std::vector<std::int32_t> EarlierOf;
    // For each entry of the earlier list: the later list holds it changed.
    std::vector<bool> Changed;
};

// The alignment of two lists, given the hashes of their entries (EntryHashes). Takes
// O((n + d) log n) time for n entries and d differences.
TListAlignment AlignLists(const TListView& earlier, std::span<const std::uint64_t> earlierHashes,
                          const TListView& later, std::span<const std::uint64_t> laterHashes);
