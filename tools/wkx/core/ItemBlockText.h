#pragma once
// The item block of a gift list file as its text holds it: the hexadecimal digits of an
// "Items.Data = {...}" value, with the line of the text on which each byte stands. The
// file's own parser finds the block and reads it; where it fails inside the block (a
// damaged digit, or the text ends), the block's lines are read once more, each by itself:
// a damaged line is left out from its first damaged digit on, and the reading goes on
// with the next line. Salvage takes the bytes, and the lines to say where entries were
// lost.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <string_view>

struct TItemBlockText {
    bool Found = false;  // the text has the block asked for
    bool Whole = false;  // and the parser read it to its closing "}"
    bool Closed = false; // the block's "}" was found, by the parser or line by line
    std::string Bytes;   // the bytes read, without those of damaged lines
    // Where bytes are missing from Bytes, and the damaged line that held them.
    std::vector<std::pair<std::int64_t, int>> Gaps;
    // Bytes in their place whose digits were damaged (ascending); they hold 0xFF, the byte
    // that most of the block's numbers hold.
    std::vector<std::int64_t> Unknown;
    // Where runs of bytes on one line begin: offset in the block, line of the text.
    std::vector<std::pair<std::int64_t, int>> Lines;

    // The line of the text on which the byte at this offset of the block stands (the
    // last line read for an offset beyond the bytes); 0 when nothing was read.
    int LineOf(std::int64_t offset) const;
};

// The ordinal-th (from 0) value "Items.Data = {" of the text. The search ends, with what it
// has, where the parser fails before the block.
TItemBlockText FindItemBlockText(std::string_view text, int ordinal);
