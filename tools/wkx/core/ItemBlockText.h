#pragma once
// The item block of a gift list file as its text holds it: the hexadecimal digits of an
// "Items.Data = {...}" value, read by the file's own parser as far as they go, with the
// line of the text on which each byte stands. Salvage takes the bytes of a block that the
// text breaks off in, and the lines to say where entries were lost.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TStream;

struct TItemBlockText {
    bool Found = false; // the text has the block asked for
    bool Whole = false; // and its closing "}"
    std::string Bytes;  // the bytes read, up to where the digits break off
    // Where runs of bytes on one line begin: offset in the block, line of the text.
    std::vector<std::pair<std::int64_t, int>> Lines;

    // The line of the text on which the byte at this offset of the block stands (the
    // last line read for an offset beyond the bytes); 0 when nothing was read.
    int LineOf(std::int64_t offset) const;
};

// The ordinal-th (from 0) value "Items.Data = {" of the text that starts at the stream's
// position. The search ends, with what it has, where the parser fails.
TItemBlockText FindItemBlockText(TStream& text, int ordinal);
