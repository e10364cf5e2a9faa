#pragma once
// A change to the gift list as one of the list's own operations with its arguments: what the
// session journal records of every command, and what a replay hands back to the list. A
// journal record holds the edits of one command, each encoded by AppendListEdit and read back
// by TListEditReader, a pure decoder that checks every length against what is left.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TListEditKind : unsigned char {
    AppendItem = 1,  // Numbers, Texts (the caption, then the sub-items), Images (none, or one a sub-item)
    SetCaption,      // Index, Texts[0]
    AddSubItem,      // Index, Texts[0], Value: its image index
    SetSubItem,      // Index, SubItem, Texts[0]
    SetItemNumbers,  // Index, Numbers
    SetSubItemImage, // Index, SubItem, Value
    DeleteItem,      // Index
    ClearItems,      //
    SortItems,       //
    ColumnResized,   // Index: the column, Value: the width the user left
};
inline constexpr unsigned char kLastListEditKind = static_cast<unsigned char>(TListEditKind::ColumnResized);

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

// Appends the edit's bytes to out: its kind, then its arguments; indexes and lengths as
// 7 bits a byte (low bits first, the high bit on every byte but the last), numbers as four
// little-endian bytes, texts as a length and the bytes.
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
    bool Fail();

    std::string_view m_record;
    std::size_t m_at = 0;
    bool m_failed = false;
    std::vector<std::string_view> m_texts;
    std::vector<std::int32_t> m_images;
};
