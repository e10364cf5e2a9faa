#pragma once
// A change to the gift list as one of the list's own operations with its arguments: what the
// session journal records of every command, and what a replay hands back to the list. A
// journal record holds the edits of one command, each encoded by AppendListEdit and read back
// by TListEditReader, a pure decoder that checks every length against what is left. Each
// kind's fields are listed once, in its shape: the writer, the reader and a replay follow it.
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TListEditKind : unsigned char {
    AppendItem = 1,
    SetCaption,
    AddSubItem,      // Value: the new sub-item's image index
    SetSubItem,
    SetItemNumbers,
    SetSubItemImage, // Value: the image index
    DeleteItem,
    ClearItems,
    SortItems,
    ColumnResized,   // Index: the column, Value: the width the user left
};
inline constexpr unsigned char kLastListEditKind = static_cast<unsigned char>(TListEditKind::ColumnResized);

// The parts of an edit that its bytes hold, each in its encoding.
enum class TListEditField : unsigned char {
    Index,   // a count: the entry, or for a column width the column
    SubItem, // a count
    Text,    // Texts[0]: a length, then the bytes
    Value,   // a number
    Numbers, // four numbers
    Texts,   // a count (at least one), then the texts: the caption, then the sub-items
    Images,  // a count (none, or one a sub-item of Texts), then the numbers
};

// What an edit's Index (and SubItem) name in the list, for a replay to check.
enum class TListEditTarget : unsigned char { List, Entry, EntrySubItem, Column };

// One kind of edit: what it names and which parts follow its kind byte, in order.
struct TListEditShape {
    TListEditTarget Target;
    // It changes an entry beyond its caption (so the total may change).
    bool ChangesEntries;
    unsigned char FieldCount;
    std::array<TListEditField, 3> FieldList;

    constexpr std::span<const TListEditField> Fields() const { return {FieldList.data(), FieldCount}; }
};

namespace ListEditShapes {
using enum TListEditField;
using enum TListEditTarget;
// Indexed by kind less one.
inline constexpr TListEditShape kShapes[] = {
    /* AppendItem      */ {List, true, 3, {Numbers, Texts, Images}},
    /* SetCaption      */ {Entry, false, 2, {Index, Text}},
    /* AddSubItem      */ {Entry, true, 3, {Index, Text, Value}},
    /* SetSubItem      */ {EntrySubItem, true, 3, {Index, SubItem, Text}},
    /* SetItemNumbers  */ {Entry, true, 2, {Index, Numbers}},
    /* SetSubItemImage */ {EntrySubItem, true, 3, {Index, SubItem, Value}},
    /* DeleteItem      */ {Entry, true, 1, {Index}},
    /* ClearItems      */ {List, true, 0, {}},
    /* SortItems       */ {List, true, 0, {}},
    /* ColumnResized   */ {Column, false, 2, {Index, Value}},
};
static_assert(std::size(kShapes) == kLastListEditKind);
} // namespace ListEditShapes

constexpr const TListEditShape& ShapeOf(TListEditKind kind) {
    return ListEditShapes::kShapes[static_cast<unsigned char>(kind) - 1];
}

struct TListEdit {
    TListEditKind Kind = TListEditKind::ClearItems;
    std::uint32_t Index = 0;
    std::uint32_t SubItem = 0;
    std::int32_t Value = 0;
    // Image index, state index, overlay index, data word.
    std::array<std::int32_t, 4> Numbers{0, -1, -1, 0};
    std::span<const std::string_view> Texts{};
    std::span<const std::int32_t> Images{};
};

// Appends the edit's bytes to out: its kind, then the fields its shape names; counts and
// lengths as 7 bits a byte (low bits first, the high bit on every byte but the last),
// numbers as four little-endian bytes.
void AppendListEdit(std::string& out, const TListEdit& edit);

// Reads the edits of one record in order. The texts and images of an edit stay valid until
// the next call of Next; the record's bytes must outlive the reader.
class TListEditReader {
public:
    explicit TListEditReader(std::string_view record) : m_record(record) {}

    // The next edit; false at the end of the record or at bytes that are no edit (then
    // Failed() is true and the rest of the record is not read).
    bool Next(TListEdit& edit);
    bool Failed() const { return m_failed; }

private:
    bool ReadByte(unsigned char& value);
    bool ReadCount(std::uint32_t& value);
    bool ReadInt(std::int32_t& value);
    bool ReadText(std::string_view& text);
    bool ReadField(TListEditField field, TListEdit& edit);
    bool Fail();

    std::string_view m_record;
    std::size_t m_at = 0;
    bool m_failed = false;
    std::vector<std::string_view> m_texts;
    std::vector<std::int32_t> m_images;
};
