#include "persist/file/ListEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace list_edits_test {

namespace {

// An edit as values, for comparing what was read with what was written.
struct TEditValue {
    TListEditKind Kind;
    std::uint32_t Index, SubItem;
    std::int32_t Value;
    std::array<std::int32_t, 4> Numbers;
    std::vector<std::string> Texts;
    std::vector<std::int32_t> Images;

    static TEditValue Of(const TListEdit& edit) {
        return {edit.Kind,
                edit.Index,
                edit.SubItem,
                edit.Value,
                edit.Numbers,
                std::vector<std::string>(edit.Texts.begin(), edit.Texts.end()),
                std::vector<std::int32_t>(edit.Images.begin(), edit.Images.end())};
    }
    bool operator==(const TEditValue&) const = default;
};

const std::string_view kTexts[] = {"Buch", std::string_view("A\0nna", 5), "", "Laden\r\n",
                                   "\xFC"};
const std::int32_t kImages[] = {-1, 7, 2147483647, -2147483647 - 1};

// One edit of every kind, with the largest numbers each field takes.
std::vector<TListEdit> EveryKind() {
    return {
        {.Kind = TListEditKind::AppendItem, .Numbers = {0, -1, -1, 0}, .Texts = {kTexts, 1}},
        {.Kind = TListEditKind::AppendItem,
         .Numbers = {5, 6, -7, 2147483647},
         .Texts = {kTexts, 5},
         .Images = {kImages, 4}},
        {.Kind = TListEditKind::AppendItem, .Texts = {kTexts + 1, 3}},
        {.Kind = TListEditKind::SetCaption, .Index = 0xFFFFFFFFu, .Texts = {kTexts + 1, 1}},
        {.Kind = TListEditKind::AddSubItem, .Index = 127, .Value = -1, .Texts = {kTexts + 3, 1}},
        {.Kind = TListEditKind::SetSubItem, .Index = 128, .SubItem = 4, .Texts = {kTexts + 2, 1}},
        {.Kind = TListEditKind::SetItemNumbers, .Index = 16384, .Numbers = {-1, -2, -3, -4}},
        {.Kind = TListEditKind::SetSubItemImage, .Index = 3, .SubItem = 0x10000000u, .Value = 9},
        {.Kind = TListEditKind::DeleteItem, .Index = 999999},
        {.Kind = TListEditKind::ClearItems},
        {.Kind = TListEditKind::SortItems},
        {.Kind = TListEditKind::ColumnResized, .Index = 5, .Value = -2},
    };
}

std::vector<TEditValue> ReadAll(std::string_view record, bool* failed = nullptr) {
    TListEditReader reader(record);
    std::vector<TEditValue> read;
    TListEdit edit;
    while (reader.Next(edit))
        read.push_back(TEditValue::Of(edit));
    if (failed)
        *failed = reader.Failed();
    return read;
}

TEST(ListEditsTest, EveryKindReadsBackAsWritten) {
    std::string record;
    std::vector<TEditValue> written;
    for (const TListEdit& edit : EveryKind()) {
        AppendListEdit(record, edit);
        written.push_back(TEditValue::Of(edit));
    }
    bool failed = true;
    EXPECT_EQ(ReadAll(record, &failed), written);
    EXPECT_FALSE(failed);
}

// Every kind's bytes, as journals on disk hold them: a later program must read them.
TEST(ListEditsTest, FixedBytes) {
    const char* const expected[] = {
        "0100000000FFFFFFFFFFFFFFFF0000000001044275636800",
        "010500000006000000F9FFFFFFFFFFFF7F0504427563680541006E6E6100074C6164656E0D0A01FC04FFFFFFFF07000000FFFFFF7F00000080",
        "0100000000FFFFFFFFFFFFFFFF00000000030541006E6E6100074C6164656E0D0A00",
        "02FFFFFFFF0F0541006E6E61",
        "037F074C6164656E0D0AFFFFFFFF",
        "0480010400",
        "05808001FFFFFFFFFEFFFFFFFDFFFFFFFCFFFFFF",
        "0603808080800109000000",
        "07BF843D",
        "08",
        "09",
        "0A05FEFFFFFF",
    };
    const std::vector<TListEdit> edits = EveryKind();
    ASSERT_EQ(edits.size(), std::size(expected));
    for (std::size_t i = 0; i < edits.size(); ++i) {
        std::string record;
        AppendListEdit(record, edits[i]);
        std::string hex;
        for (unsigned char byte : record) {
            hex += "0123456789ABCDEF"[byte >> 4];
            hex += "0123456789ABCDEF"[byte & 15];
        }
        EXPECT_EQ(hex, expected[i]) << "kind " << static_cast<int>(edits[i].Kind);
    }
}

// A record cut anywhere gives the edits before the cut, then a failure: never a part of an
// edit, never a read past the end.
TEST(ListEditsTest, ARecordCutShortFailsAtTheCut) {
    std::string record;
    std::vector<std::size_t> ends;
    for (const TListEdit& edit : EveryKind()) {
        AppendListEdit(record, edit);
        ends.push_back(record.size());
    }
    for (std::size_t cut = 0; cut < record.size(); ++cut) {
        const std::string copy = record.substr(0, cut); // the reader sees no byte past it
        bool failed = false;
        const std::vector<TEditValue> read = ReadAll(copy, &failed);
        std::size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= cut)
            ++whole;
        EXPECT_EQ(read.size(), whole) << "cut at " << cut;
        EXPECT_EQ(failed, cut != 0 && (whole == 0 || ends[whole - 1] != cut)) << "cut at " << cut;
    }
}

TEST(ListEditsTest, BytesThatAreNoEditFail) {
    const std::string bad[] = {
        std::string("\x00", 1),                   // no kind 0
        std::string("\x0B", 1),                   // past the last kind
        std::string("\x07\xFF\xFF\xFF\xFF\x1F"),  // a count of more than 32 bits
        std::string("\x07\x80\x80\x80\x80\x80\x01"),
        std::string("\x02\x00\x05" "abc", 6),        // a text longer than the rest
        std::string("\x01\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\x00\x00", 19), // no caption
        std::string("\x01\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\x01\x00\x02\xFF\xFF\xFF\xFF", 24),
        std::string("\x01\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\xFF\xFF\xFF\x0F", 21),
    };
    for (const std::string& record : bad) {
        bool failed = false;
        EXPECT_TRUE(ReadAll(record, &failed).empty()) << ::testing::PrintToString(record);
        EXPECT_TRUE(failed) << ::testing::PrintToString(record);
    }
}

} // namespace

} // namespace list_edits_test
