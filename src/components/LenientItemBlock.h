#pragma once
// Reading a damaged item block to rescue its entries: entry by entry, up to the first entry
// that is cut short or does not fit the block, never outside the bytes given. The list's
// own reader refuses such a block whole; for a block that reader accepts, this one gives
// the same entries in the same order (it never sorts them).
#include <cstdint>
#include <string_view>

class TListView;

struct TLenientItemBlock {
    bool HeaderCut = false; // fewer than 8 bytes: not even Size and Count
    std::int32_t Count = 0; // the number of entries the block names
    int EntriesRead = 0;    // the complete entries appended to the list
    // Where the first entry that was not read begins in the block (when EntriesRead is
    // below Count).
    std::int64_t StopOffset = 0;
    // Sub-items whose image index the block should have held and did not; they are -1,
    // as for a new sub-item. Where the image section was cut off in the block.
    std::int64_t ImagesMissing = 0;
    std::int64_t ImagesCutAt = 0;
};

// Appends the complete entries of the block (its bytes as far as they exist) to the list,
// through the list's public operations. The block's Size bounds it when Size lies between
// 8 and the bytes given; otherwise (cut, or Size itself damaged) the bytes given do.
TLenientItemBlock ReadItemBlockLenient(std::string_view block, TListView& list);
