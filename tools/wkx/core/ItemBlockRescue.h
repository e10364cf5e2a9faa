#pragma once
// Rescuing the entries of a damaged item block past the damage. Where an entry is cut,
// garbled (a line of the text lost, so that the bytes after it moved up) or missing (a
// damaged line of the text left out), the reading goes on at the next entry that reads
// whole, and never takes an entry that was not whole in the input: each one taken has
// plausible numbers, no text with a zero byte, and ends where the next plausible entry or
// the sub-item image section begins. Where the block came from whole lines of the text and
// its Size says that one line is missing, or one too many, the line is looked for: a
// doubled line is left out where the block then reads whole, and a lost one is taken as a
// break where the most entries read.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class TListView;

// Entries skipped: from the offset in the block where the first entry not taken begins,
// to where the reading went on (none: nothing whole followed).
struct TRescueGap {
    std::int64_t From = 0;
    std::int64_t To = -1;
};

struct TItemBlockRescue {
    bool HeaderCut = false;       // not even Size and Count
    bool CountKnown = false;      // Count was read from an undamaged header
    std::int32_t Count = 0;       // the number of entries the block names
    int EntriesRead = 0;          // the entries appended to the list
    std::vector<TRescueGap> Gaps; // in block order
    // Sub-items whose image index the block should have held and did not; they are -1,
    // as for a new sub-item. Where the image section was cut off in the block.
    std::int64_t ImagesMissing = 0;
    std::int64_t ImagesCutAt = 0;
    // Where a line was found lost (the offset in the block at which its bytes are missing),
    // or doubled (the offset in the block of the copy left out); -1 when none.
    std::int64_t LineLostAt = -1;
    std::int64_t LineLostUpTo = -1; // the last place where it may have been lost
    std::int64_t LineDoubledAt = -1;
};

// What is known of the damage to a block's bytes.
struct TItemBlockDamage {
    // The offsets (ascending) at which bytes are missing from the block: no entry is taken
    // across one.
    std::span<const std::int64_t> Breaks;
    // Bytes in their place whose value is unknown (ascending): no entry is taken that holds
    // one, and no number is judged by one.
    std::span<const std::int64_t> Unknown;
    // The bytes end where the text broke off, so that those missing by the block's Size are
    // missing at the end; otherwise they were lost somewhere inside.
    bool CutShort = false;
    // The bytes were read from the text's lines of 32 bytes each, every line that the text
    // still holds whole; none was cut short.
    bool WholeLines = false;
};

// Appends the entries of the block's bytes that read whole to the list. An undamaged block
// gives exactly what the list's own reader gives.
TItemBlockRescue RescueItemBlock(std::string_view block, const TItemBlockDamage& damage,
                                 TListView& list);
