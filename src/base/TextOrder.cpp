#include "base/TextOrder.h"

#include <array>

namespace {

// What one byte counts as: one or two base characters (ASCII letters in lower case, or
// the byte itself for anything that is no letter) and the rank of its accent (0 for none).
struct TCollationEntry {
    unsigned char Base[2];
    unsigned char Length;
    unsigned char Accent;
};

constexpr TCollationEntry Plain(unsigned char byte) {
    return {{byte, 0}, 1, 0};
}

constexpr std::array<TCollationEntry, 256> MakeTable() {
    std::array<TCollationEntry, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = Plain(static_cast<unsigned char>(byte));
    for (int byte = 'A'; byte <= 'Z'; ++byte)
        table[byte] = Plain(static_cast<unsigned char>(byte - 'A' + 'a'));
    // Letters with accents: the lower-case letter's byte is the accent's rank, so that
    // both cases rank alike and the variants follow Windows-1252 order.
    struct TVariant {
        unsigned char Upper, Lower;
        char Base[3];
    };
    constexpr TVariant variants[] = {
        {0x8A, 0x9A, "s"}, {0x8C, 0x9C, "oe"}, {0x8E, 0x9E, "z"},  {0x9F, 0xFF, "y"},
        {0xC0, 0xE0, "a"}, {0xC1, 0xE1, "a"},  {0xC2, 0xE2, "a"},  {0xC3, 0xE3, "a"},
        {0xC4, 0xE4, "a"}, {0xC5, 0xE5, "a"},  {0xC6, 0xE6, "ae"}, {0xC7, 0xE7, "c"},
        {0xC8, 0xE8, "e"}, {0xC9, 0xE9, "e"},  {0xCA, 0xEA, "e"},  {0xCB, 0xEB, "e"},
        {0xCC, 0xEC, "i"}, {0xCD, 0xED, "i"},  {0xCE, 0xEE, "i"},  {0xCF, 0xEF, "i"},
        {0xD0, 0xF0, "d"}, {0xD1, 0xF1, "n"},  {0xD2, 0xF2, "o"},  {0xD3, 0xF3, "o"},
        {0xD4, 0xF4, "o"}, {0xD5, 0xF5, "o"},  {0xD6, 0xF6, "o"},  {0xD8, 0xF8, "o"},
        {0xD9, 0xF9, "u"}, {0xDA, 0xFA, "u"},  {0xDB, 0xFB, "u"},  {0xDC, 0xFC, "u"},
        {0xDD, 0xFD, "y"}, {0xDF, 0xDF, "ss"}, {0x83, 0x83, "f"},
    };
    for (const TVariant& v : variants) {
        const unsigned char length = v.Base[1] ? 2 : 1;
        const TCollationEntry entry{
            {static_cast<unsigned char>(v.Base[0]), static_cast<unsigned char>(v.Base[1])},
            length,
            v.Lower};
        table[v.Upper] = entry;
        table[v.Lower] = entry;
    }
    // Thorn has no base letter: both cases count as the small letter.
    table[0xDE] = Plain(0xFE);
    return table;
}

constexpr std::array<TCollationEntry, 256> kTable = MakeTable();

// Walks a text's base characters, or its accent ranks (one per base character), in turn.
class TCollationWalk {
public:
    TCollationWalk(std::string_view text, bool accents) : m_text(text), m_accents(accents) {}

    // The next value, or -1 at the end.
    int Next() {
        if (m_at == m_text.size())
            return -1;
        const TCollationEntry& entry = kTable[static_cast<unsigned char>(m_text[m_at])];
        const int value = m_accents ? entry.Accent : entry.Base[m_part];
        if (++m_part == entry.Length) {
            m_part = 0;
            ++m_at;
        }
        return value;
    }

private:
    std::string_view m_text;
    bool m_accents;
    std::size_t m_at = 0;
    int m_part = 0;
};

int CompareWalks(std::string_view a, std::string_view b, bool accents) {
    TCollationWalk left(a, accents), right(b, accents);
    for (;;) {
        const int x = left.Next();
        const int y = right.Next();
        if (x != y)
            return x < y ? -1 : 1;
        if (x < 0)
            return 0;
    }
}

} // namespace

int CompareTextWin1252(std::string_view a, std::string_view b) {
    if (int order = CompareWalks(a, b, false))
        return order;
    return CompareWalks(a, b, true);
}
