#include "base/Failures.h"
#include "base/Messages.h"
#include "persist/TFiler.h"
#include "persist/TMemoryStream.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using namespace std::string_literals;

std::string Written(const std::function<void(TWriter&)>& put) {
    TMemoryStream stream;
    {
        TWriter writer(stream, kFilerBufferSize);
        put(writer);
        writer.FlushBuffer();
    }
    return std::string(stream.View());
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

} // namespace

TEST(WriterPrimitives, IntegersTakeTheSmallestKind) {
    const struct {
        std::int64_t value;
        std::string bytes;
    } cases[] = {
        {0, Bytes({2, 0})},
        {127, Bytes({2, 0x7F})},
        {128, Bytes({3, 0x80, 0x00})},
        {-128, Bytes({2, 0x80})},
        {-129, Bytes({3, 0x7F, 0xFF})},
        {32767, Bytes({3, 0xFF, 0x7F})},
        {-32768, Bytes({3, 0x00, 0x80})},
        {32768, Bytes({4, 0x00, 0x80, 0x00, 0x00})},
        {-32769, Bytes({4, 0xFF, 0x7F, 0xFF, 0xFF})},
        {2147483647, Bytes({4, 0xFF, 0xFF, 0xFF, 0x7F})},
        {-2147483648LL, Bytes({4, 0x00, 0x00, 0x00, 0x80})},
        {2147483648LL, Bytes({19, 0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0})},
        {-2147483649LL, Bytes({19, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF})},
        {5000000000LL, Bytes({19, 0x00, 0xF2, 0x05, 0x2A, 0x01, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written([&](TWriter& w) { w.PutInt64(c.value); }), c.bytes) << c.value;
        if (c.value >= INT32_MIN && c.value <= INT32_MAX) {
            EXPECT_EQ(
                Written([&](TWriter& w) { w.PutInteger(static_cast<std::int32_t>(c.value)); }),
                c.bytes)
                << c.value;
        }
    }
}

TEST(WriterPrimitives, StringsAndNames) {
    const std::string s255(255, 'a'), s256(256, 'b'), s300(300, 'c');
    EXPECT_EQ(Written([](TWriter& w) { w.PutString(""); }), Bytes({6, 0}));
    EXPECT_EQ(Written([&](TWriter& w) { w.PutString(s255); }), Bytes({6, 0xFF}) + s255);
    EXPECT_EQ(Written([&](TWriter& w) { w.PutString(s256); }), Bytes({12, 0, 1, 0, 0}) + s256);
    EXPECT_EQ(Written([&](TWriter& w) { w.PutName(s300); }), Bytes({0xFF}) + s300.substr(0, 255));
    EXPECT_EQ(Written([](TWriter& w) { w.PutName(""); }), Bytes({0}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutChar('\xFC'); }), Bytes({6, 1, 0xFC}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutWideString(u"A\u20AC"); }),
              Bytes({18, 2, 0, 0, 0, 0x41, 0x00, 0xAC, 0x20}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutSignature(); }), "TPF0");
}

TEST(WriterPrimitives, IdentifiersInAnyCase) {
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"TRUE", Bytes({9})},        {"true", Bytes({9})},    {"False", Bytes({8})},
        {"fALSE", Bytes({8})},       {"NIL", Bytes({13})},    {"nil", Bytes({13})},
        {"Null", Bytes({0})},        {"NULL", Bytes({0})},    {"vsReport", "\x07\x08vsReport"s},
        {"Nulls", "\x07\x05Nulls"s}, {"Tru", "\x07\x03Tru"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written([&](TWriter& w) { w.PutIdentifier(c.text); }), c.bytes) << c.text;
}

TEST(WriterPrimitives, PrefixesFloatsAndBinary) {
    EXPECT_EQ(Written([](TWriter& w) { w.PutPrefix(0, 5); }), "");
    EXPECT_EQ(Written([](TWriter& w) { w.PutPrefix(ffChildPos, 5); }), Bytes({0xF2, 2, 5}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutPrefix(ffInherited | ffInline, 5); }), Bytes({0xF5}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutPrefix(ffChildPos, 1000); }),
              Bytes({0xF2, 3, 0xE8, 0x03}));

    EXPECT_EQ(Written([](TWriter& w) { w.PutExtended(1.0L); }),
              Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutExtended(-2.0L); }),
              Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutSingle(1.5f); }), Bytes({15, 0, 0, 0xC0, 0x3F}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutDate(1.0); }),
              Bytes({17, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutCurrency(125000); }),
              Bytes({16, 0x48, 0xE8, 0x01, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutCurrency(-1); }),
              Bytes({16, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    EXPECT_EQ(Written([](TWriter& w) {
                  w.PutBinary([](TStream& s) { s.WriteBuffer("\x01\xAB\xFF", 3); });
              }),
              Bytes({10, 3, 0, 0, 0, 0x01, 0xAB, 0xFF}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutBinary([](TStream&) {}); }), Bytes({10, 0, 0, 0, 0}));

    EXPECT_EQ(Written([](TWriter& w) {
                  w.PutBoolean(true);
                  w.PutBoolean(false);
                  w.PutListBegin();
                  w.PutListEnd();
                  w.PutTag(TValueType::Collection);
              }),
              Bytes({9, 8, 1, 0, 14}));
}

TEST(WriterBuffer, BytesReachTheStreamWhenTheBufferFillsAndOnFlush) {
    TMemoryStream stream;
    std::string expected;
    {
        TWriter writer(stream, 16);
        for (int i = 0; i < 20; ++i) {
            writer.PutString("abcde");
            expected += "\x06\x05"s + "abcde";
        }
        // Whole buffers have gone out; the rest waits in the buffer.
        EXPECT_EQ(stream.Size(), static_cast<std::int64_t>(expected.size() / 16 * 16));
        std::string big(100, 'z');
        writer.PutRaw(big.data(), 100);
        expected += big;
    }
    EXPECT_EQ(stream.View(), expected);
}

TEST(WriterBuffer, AFullDiskFailsTheFlushAndTheDestructorDropsTheRest) {
    TFullDiskStream disk(10);
    {
        TWriter writer(disk, kFilerBufferSize);
        writer.PutRaw("0123456789abcdef", 16);
        try {
            writer.FlushBuffer();
            FAIL();
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), Msg::WriteError);
        }
        writer.PutRaw("X", 1);
    } // the destructor swallows the second failure
    EXPECT_EQ(disk.View(), "0123456789");

    // A failure when the buffer fills comes out of the primitive itself.
    TFullDiskStream small(5);
    TWriter writer(small, 8);
    EXPECT_THROW(writer.PutRaw("0123456789", 10), EWriteError);
}
