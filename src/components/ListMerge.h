#pragma once
// Merging gift lists: three versions of a list (a common base, ours and theirs, each changed
// from the base on its own) into one, or two lists without a base into their union. Pure:
// the lists are read, the merge says which entries the merged list holds, and ApplyMerge
// writes them into a list.
//
// The three-way rules, entry by entry (entries compared as whole records, ListAlignment):
// a change only one side made is taken (a changed, removed or added gift); the same change
// on both sides is taken once; gifts both sides added at the same place are all kept, ours
// first, those both added alike once. A gift both sides changed differently, or one side
// changed and the other removed, is a conflict: the merged list holds theirs' version of it
// (none when theirs removed it), or ours' when ours is preferred. A column width takes the
// side that changed it; when both changed it, the preferred side's width, without a
// conflict (a width is no gift, and either width shows every gift).
#include "components/TListView.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TMergeSide : unsigned char { Ours, Theirs };

// An entry of the merged list: the list it is copied from and its index there.
struct TMergedEntry {
    TMergeSide Side;
    std::int32_t Index;
};

enum class TConflictKind : unsigned char {
    BothChanged,   // both sides changed the gift, each differently
    TheirsRemoved, // ours changed it, theirs removed it
    OursRemoved,   // ours removed it, theirs changed it
};

struct TMergeConflict {
    TConflictKind Kind;
    std::int32_t Base;   // the gift's index in the base
    std::int32_t Ours;   // its index in ours; -1 when ours removed it
    std::int32_t Theirs; // its index in theirs; -1 when theirs removed it
    std::int32_t Merged; // its index in the merged list; -1 when the merged list lacks it
    std::string Caption; // its caption in the base
};

struct TListMerge {
    std::vector<TMergedEntry> Entries;
    // One per column of the list whose settings the merged list takes: theirs in a three-way
    // merge, ours in a union.
    std::vector<std::int32_t> ColumnWidths;
    TMergeSide Settings = TMergeSide::Theirs;
    std::vector<TMergeConflict> Conflicts; // in base order
};

// The three-way merge of ours and theirs, both changed from base. The version the merge
// leaves out of a conflict is the preferred side's other: with theirs preferred, ours as it
// stands is the whole other version.
TListMerge MergeLists(const TListView& base, const TListView& ours, const TListView& theirs,
                      TMergeSide preferred = TMergeSide::Theirs);

// The entry hashes of the three lists (EntryHashes), for a caller that has them already.
struct TMergeHashes {
    std::vector<std::uint64_t> Base, Ours, Theirs;
};
// MergeLists over the lists' entry hashes, which must be those of base, ours and theirs.
TListMerge MergeLists(const TListView& base, const TListView& ours, const TListView& theirs,
                      TMergeSide preferred, TMergeHashes hashes);

// The union of two lists without a base: every entry of ours in its order, then each entry of
// theirs that ours lacks, in theirs' order (as many alike entries as the list holding more of
// them has). Never a conflict; the column widths are ours'.
TListMerge UniteLists(const TListView& ours, const TListView& theirs);

// Replaces the entries of result by the merged entries, copied from ours and theirs, and sets
// the merged column widths on result's columns. result may be ours or theirs itself (the
// merged entries are then gathered aside first).
void ApplyMerge(const TListMerge& merge, const TListView& ours, const TListView& theirs,
                TListView& result);
