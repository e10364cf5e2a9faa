/*
 * Tests the binary writer and reader of a tagged value format, where each value is a one-byte tag
 * followed by a little-endian payload. The writer gathers output in a buffer and passes it to its
 * stream when the buffer fills, on FlushBuffer and on destruction. The reader fills its own buffer
 * from the stream and, when it is destroyed, moves the stream back over the bytes it buffered but
 * did not consume. Reader tests use a stream that hands over a few bytes at a time, so every
 * primitive crosses refills, and they check both the failure message and where the stream is left.
 */
#include "persist/stream/TFiler.h"
#include "base/Failures.h"
#include "base/Messages.h"
#include "persist/stream/TMemoryStream.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace tfiler_test {

namespace {

using namespace std::string_literals;

// Each value is cast to char, so 128 to 255 give the high bytes the expected encodings need.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

} // namespace

// Each integer takes the smallest tag that holds it: 2 with one byte for -128..127, 3 with two
// bytes, 4 with four, otherwise 19 with eight. For example 128 does not fit a signed byte, so it
// becomes 3, 0x80, 0x00, and -129 becomes 3, 0x7F, 0xFF.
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
        // PutInteger takes a 32-bit value, so only cases in that range are checked through it, and
        // it must give the same bytes as PutInt64.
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
    // Strings up to 255 bytes take tag 6 with a one-byte length; from 256 bytes on they take tag
    // 12 with a four-byte length, 0, 1, 0, 0 for 256.
    EXPECT_EQ(Written([](TWriter& w) { w.PutString(""); }), Bytes({6, 0}));
    EXPECT_EQ(Written([&](TWriter& w) { w.PutString(s255); }), Bytes({6, 0xFF}) + s255);
    EXPECT_EQ(Written([&](TWriter& w) { w.PutString(s256); }), Bytes({12, 0, 1, 0, 0}) + s256);
    // A name has no tag, only a length byte, and a longer name is cut to 255 bytes.
    EXPECT_EQ(Written([&](TWriter& w) { w.PutName(s300); }), Bytes({0xFF}) + s300.substr(0, 255));
    EXPECT_EQ(Written([](TWriter& w) { w.PutName(""); }), Bytes({0}));
    // A char goes out as a one-byte short string.
    EXPECT_EQ(Written([](TWriter& w) { w.PutChar('\xFC'); }), Bytes({6, 1, 0xFC}));
    // A wide string is tag 18, a four-byte count of UTF-16 units, then each unit low byte first,
    // so U+20AC becomes 0xAC, 0x20.
    EXPECT_EQ(Written([](TWriter& w) { w.PutWideString(u"A\u20AC"); }),
              Bytes({18, 2, 0, 0, 0, 0x41, 0x00, 0xAC, 0x20}));
    // The signature is four raw bytes with no tag.
    EXPECT_EQ(Written([](TWriter& w) { w.PutSignature(); }), "TPF0");
}

// Words that spell true, false, nil or null in any case become the one-byte tags 9, 8, 13 and 0;
// anything else, near misses like "Nulls" and "Tru" included, is tag 7 with a length byte and the
// text as given.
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
    // An empty flag set writes nothing. The prefix byte is 0xF0 combined with the flags, as 0xF2
    // for ffChildPos and 0xF5 for ffInherited with ffInline, and only ffChildPos adds the position
    // as a smallest-kind integer: 5 as Int8, 1000 as Int16 0xE8, 0x03.
    EXPECT_EQ(Written([](TWriter& w) { w.PutPrefix(0, 5); }), "");
    EXPECT_EQ(Written([](TWriter& w) { w.PutPrefix(ffChildPos, 5); }), Bytes({0xF2, 2, 5}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutPrefix(ffInherited | ffInline, 5); }), Bytes({0xF5}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutPrefix(ffChildPos, 1000); }),
              Bytes({0xF2, 3, 0xE8, 0x03}));

    // Extended is tag 5 with the ten-byte x87 layout: 1.0 has mantissa 0x8000000000000000 and
    // exponent word 0x3FFF, and -2.0 sets the sign bit and raises the exponent to 0xC000.
    EXPECT_EQ(Written([](TWriter& w) { w.PutExtended(1.0L); }),
              Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutExtended(-2.0L); }),
              Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}));
    // Single is tag 15 with a four-byte IEEE float, date tag 17 with an eight-byte double, and
    // currency tag 16 with the raw 64-bit integer, 125000 being 0x01E848.
    EXPECT_EQ(Written([](TWriter& w) { w.PutSingle(1.5f); }), Bytes({15, 0, 0, 0xC0, 0x3F}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutDate(1.0); }),
              Bytes({17, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutCurrency(125000); }),
              Bytes({16, 0x48, 0xE8, 0x01, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutCurrency(-1); }),
              Bytes({16, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    // Binary is tag 10, a four-byte length, then whatever the callback wrote to the stream it is
    // given; nothing written gives length 0.
    EXPECT_EQ(Written([](TWriter& w) {
                  w.PutBinary([](TStream& s) { s.WriteBuffer("\x01\xAB\xFF", 3); });
              }),
              Bytes({10, 3, 0, 0, 0, 0x01, 0xAB, 0xFF}));
    EXPECT_EQ(Written([](TWriter& w) { w.PutBinary([](TStream&) {}); }), Bytes({10, 0, 0, 0, 0}));

    // True and false are tags 9 and 8, a list opens with tag 1 and closes with a 0 byte, and
    // PutTag writes its tag alone.
    EXPECT_EQ(Written([](TWriter& w) {
                  w.PutBoolean(true);
                  w.PutBoolean(false);
                  w.PutListBegin();
                  w.PutListEnd();
                  w.PutTag(TValueType::Collection);
              }),
              Bytes({9, 8, 1, 0, 14}));
}

// With a 16-byte buffer only whole buffers reach the stream while the strings go out: each "abcde"
// costs 7 bytes, so 140 bytes leave 128 in the stream and 12 in the buffer.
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
    // The destructor has flushed the rest, the 100 raw bytes included.
    EXPECT_EQ(stream.View(), expected);
}

// This stream takes ten bytes and then fails, so flushing 16 bytes raises EWriteError with only
// "0123456789" kept.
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
        // This byte stays buffered; the destructor's flush fails again without raising, and the
        // stream still holds its ten bytes.
        writer.PutRaw("X", 1);
    } // the destructor swallows the second failure
    EXPECT_EQ(disk.View(), "0123456789");

    // A failure when the buffer fills comes out of the primitive itself.
    TFullDiskStream small(5);
    TWriter writer(small, 8);
    // With an 8-byte buffer the flush happens while PutRaw fills it, and the 5-byte limit makes
    // PutRaw itself raise.
    EXPECT_THROW(writer.PutRaw("0123456789", 10), EWriteError);
}

namespace {

// A reader over fixed bytes, delivered by the stream a few at a time so that every
// primitive meets buffer refills.
struct TReaderFixture {
    // The reader's 5-byte buffer and the stream's 3-byte deliveries make reads cross both
    // boundaries.
    explicit TReaderFixture(const std::string& bytes, std::int64_t chunk = 3)
        : stream(bytes, chunk), reader(std::make_unique<TReader>(stream, 5)) {}
    // Releases the reader and gives the stream position it leaves behind.
    std::int64_t Release() {
        // Destroying the reader moves the stream back over its unconsumed buffered bytes, so the
        // position tells how far the reader really read.
        reader.reset();
        return stream.Position();
    }
    TTrickleStream stream;
    std::unique_ptr<TReader> reader;
};

// Returns the message of the EReadError the action throws, or "no failure" when it throws none;
// other exceptions pass through.
template <typename F> std::string FailureOf(F&& action) {
    try {
        action();
    } catch (const EReadError& e) {
        return e.Message();
    }
    return "no failure";
}

// The message for a value of the wrong kind or with impossible content.
const std::string kInvalid(Msg::InvalidPropertyValue);

} // namespace

// Every primitive written is read back in order, and the final position must equal the byte count,
// so no primitive reads past its value.
TEST(ReaderPrimitives, ReadWhatTheWriterWrote) {
    const std::string s300(300, 'w');
    std::string bytes = Written([&](TWriter& w) {
        w.PutSignature();
        w.PutPrefix(ffChildPos | ffInline, -7);
        w.PutName("TListView");
        for (std::int64_t v : {0LL, -128LL, 32767LL, -32769LL, 5000000000LL, -2147483649LL})
            w.PutInt64(v);
        w.PutIdentifier("vsReport");
        w.PutIdentifier("NIL");
        w.PutIdentifier("null");
        w.PutString("It's");
        w.PutString(s300);
        w.PutWideString(u"\u20ACx");
        w.PutChar('\xE4');
        w.PutExtended(-1.5e300L);
        w.PutSingle(0.1f);
        w.PutCurrency(-125000);
        w.PutDate(45000.25);
        w.PutBoolean(true);
        w.PutListBegin();
        w.PutListEnd();
    });
    TReaderFixture f(bytes);
    TReader& r = *f.reader;
    r.GetSignature();
    std::uint8_t flags = 99;
    std::int32_t position = 99;
    r.GetPrefix(flags, position);
    EXPECT_EQ(flags, ffChildPos | ffInline);
    EXPECT_EQ(position, -7);
    EXPECT_EQ(r.GetName(), "TListView");
    // GetInteger reads the Int8 values, and GetInt64 accepts the smaller kinds as well as the
    // eight-byte tag 19.
    EXPECT_EQ(r.GetInteger(), 0);
    EXPECT_EQ(r.GetInteger(), -128);
    EXPECT_EQ(r.GetInt64(), 32767);
    EXPECT_EQ(r.GetInt64(), -32769);
    EXPECT_EQ(r.GetInt64(), 5000000000LL);
    EXPECT_EQ(r.GetInt64(), -2147483649LL);
    EXPECT_EQ(r.GetIdentifier(), "vsReport");
    // Recognized identifiers come back in one spelling whatever case was written: "NIL" as "nil",
    // "null" as "Null".
    EXPECT_EQ(r.GetIdentifier(), "nil");
    EXPECT_EQ(r.GetIdentifier(), "Null");
    EXPECT_EQ(r.GetString(), "It's");
    EXPECT_EQ(r.GetString(), s300);
    EXPECT_EQ(r.GetWideString(), u"\u20ACx");
    EXPECT_EQ(r.GetChar(), '\xE4');
    EXPECT_EQ(r.GetExtended(), -1.5e300L);
    EXPECT_EQ(r.GetSingle(), 0.1f);
    EXPECT_EQ(r.GetCurrency(), -125000);
    EXPECT_EQ(r.GetDate(), 45000.25);
    EXPECT_TRUE(r.GetBoolean());
    r.GetListBegin();
    EXPECT_TRUE(r.AtEndMarker());
    r.GetListEnd();
    EXPECT_EQ(f.Release(), static_cast<std::int64_t>(bytes.size()));
}

TEST(ReaderPrimitives, ConversionsBetweenKinds) {
    // Integer values stand in for the float kinds and the currency.
    TReaderFixture f(Bytes({3, 0x34, 0x02, 2, 3, 2, 0xFF, 4, 0x01, 0x00, 0x00, 0x01, 2, 7}));
    // 3, 0x34, 0x02 is Int16 564; Int8 3 as currency gives 30000, a factor of 10000; Int8 0xFF is
    // -1 as a date; Int32 0x01000001 is 16777217 before rounding to single.
    EXPECT_EQ(f.reader->GetExtended(), 564.0L);
    EXPECT_EQ(f.reader->GetCurrency(), 30000);
    EXPECT_EQ(f.reader->GetDate(), -1.0);
    EXPECT_EQ(f.reader->GetSingle(), 16777216.0f); // 16777217 rounded to single precision
    EXPECT_EQ(f.reader->GetInt64(), 7);

    // GetBoolean consumes only the tag: the Int8 payload stays.
    TReaderFixture b(Bytes({2, 9, 9}));
    // Any tag other than true gives false, so the Int8 tag 2 reads as false and its payload byte 9
    // is then taken as the true tag, leaving the stream at 2.
    EXPECT_FALSE(b.reader->GetBoolean());
    EXPECT_TRUE(b.reader->GetBoolean());
    EXPECT_EQ(b.Release(), 2);
}

// Each case calls a getter that does not match its tag and must get the invalid value message.
// positionAfter is 1 when the reader stops after the tag and larger when it passes over the whole
// value first, as the 6 bytes of tag 12 with its length and one character.
TEST(ReaderPrimitives, WrongKindsFail) {
    const struct {
        const char* name;
        std::string bytes;
        std::function<void(TReader&)> get;
        std::int64_t positionAfter;
    } cases[] = {
        {"GetExtended on single", Bytes({15, 0, 0, 0, 0}), [](TReader& r) { r.GetExtended(); }, 1},
        {"GetInteger on Int64", Bytes({19, 0, 0, 0, 0, 0, 0, 0, 0}),
         [](TReader& r) { r.GetInteger(); }, 1},
        {"GetString on wide string", Bytes({18, 0, 0, 0, 0}), [](TReader& r) { r.GetString(); }, 1},
        {"GetWideString on string", Bytes({6, 0}), [](TReader& r) { r.GetWideString(); }, 1},
        {"GetIdentifier on string", Bytes({6, 0}), [](TReader& r) { r.GetIdentifier(); }, 1},
        {"GetCurrency on date", Bytes({17, 0, 0, 0, 0, 0, 0, 0, 0}),
         [](TReader& r) { r.GetCurrency(); }, 1},
        // ExpectTag passes over the whole value before it fails.
        {"GetListBegin on string", "\x06\x04It's"s, [](TReader& r) { r.GetListBegin(); }, 6},
        {"GetListEnd on list", Bytes({1, 2, 5, 6, 1, 'x', 0}), [](TReader& r) { r.GetListEnd(); },
         7},
        {"GetChar on long string", Bytes({12, 1, 0, 0, 0, 'a'}), [](TReader& r) { r.GetChar(); },
         6},
        {"GetChar of two bytes", Bytes({6, 2, 'a', 'b', 7}), [](TReader& r) { r.GetChar(); }, 4},
        {"negative long string", Bytes({12, 0xFF, 0xFF, 0xFF, 0xFF}),
         [](TReader& r) { r.GetString(); }, 5},
        {"negative wide string", Bytes({18, 0, 0, 0, 0x80}), [](TReader& r) { r.GetWideString(); },
         5},
    };
    // A fresh fixture per case, so each position is counted from the start of its own bytes.
    for (const auto& c : cases) {
        TReaderFixture f(c.bytes);
        EXPECT_EQ(FailureOf([&] { c.get(*f.reader); }), kInvalid) << c.name;
        EXPECT_EQ(f.Release(), c.positionAfter) << c.name;
    }
}

// Input that ends early gives the read error message, not the invalid value one, even for an empty
// input asked only for a tag or end marker.
TEST(ReaderPrimitives, TruncatedInputIsAReadError) {
    const struct {
        const char* name;
        std::string bytes;
        std::function<void(TReader&)> get;
    } cases[] = {
        {"empty tag", "", [](TReader& r) { r.GetTag(); }},
        {"empty peek", "", [](TReader& r) { r.PeekTag(); }},
        {"empty end marker", "", [](TReader& r) { r.AtEndMarker(); }},
        {"short signature", "TPF", [](TReader& r) { r.GetSignature(); }},
        {"Int32 payload", Bytes({4, 1, 2}), [](TReader& r) { r.GetInteger(); }},
        {"name", Bytes({5, 'a', 'b'}), [](TReader& r) { r.GetName(); }},
        // Lengths beyond the input fail before anything is allocated for them.
        {"huge long string", Bytes({12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}),
         [](TReader& r) { r.GetString(); }},
        {"huge wide string", Bytes({18, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}),
         [](TReader& r) { r.GetWideString(); }},
        {"wide string one byte short", Bytes({18, 2, 0, 0, 0, 'a', 0, 'b'}),
         [](TReader& r) { r.GetWideString(); }},
        {"huge binary", Bytes({10, 0xFF, 0xFF, 0xFF, 0x7F}), [](TReader& r) { r.DiscardValue(); }},
        {"list without end", Bytes({1, 2, 1, 8}), [](TReader& r) { r.DiscardValue(); }},
        {"raw", "abc",
         [](TReader& r) {
             char bytes[4];
             r.GetRaw(bytes, 4);
         }},
    };
    for (const auto& c : cases) {
        TReaderFixture f(c.bytes);
        EXPECT_EQ(FailureOf([&] { c.get(*f.reader); }), Msg::ReadError) << c.name;
    }

    // Four bytes that are not the signature give the separate invalid image message.
    TReaderFixture bad("TPF1");
    EXPECT_EQ(FailureOf([&] { bad.reader->GetSignature(); }), Msg::InvalidImage);
}

TEST(ReaderPrimitives, PrefixAndPeekConsumeOnlyWhatTheySay) {
    // 0xF1 is a prefix with ffInherited only; 0xF2 3 0x00 0x01 carries ffChildPos with Int16
    // position 256; 5 lies outside the prefix range, so the third GetPrefix sets flags to 0 and
    // consumes nothing.
    TReaderFixture f(Bytes({0xF1, 0xF2, 3, 0x00, 0x01, 5, 'T', 'x', 'y', 'z', '1', 0}));
    std::uint8_t flags = 0;
    std::int32_t position = 42;
    f.reader->GetPrefix(flags, position);
    EXPECT_EQ(flags, ffInherited);
    EXPECT_EQ(position, 42); // left as the caller had it
    f.reader->GetPrefix(flags, position);
    EXPECT_EQ(flags, ffChildPos);
    EXPECT_EQ(position, 256);
    f.reader->GetPrefix(flags, position);
    EXPECT_EQ(flags, 0);
    // PeekTag returns the next byte without consuming it, here the name's length byte, which
    // GetName still reads.
    EXPECT_EQ(f.reader->PeekTag(), static_cast<TValueType>(5)); // the length byte
    EXPECT_EQ(f.reader->GetName(), "Txyz1");
    EXPECT_TRUE(f.reader->AtEndMarker());
    // AtEndMarker sees the 0 byte without consuming it, so 11 of the 12 bytes are used.
    EXPECT_EQ(f.Release(), 11);
}

TEST(ReaderDiscard, PassesOverEveryKind) {
    // The collection carries an Int8 index (2, 3) before its items; each item is a list of named
    // properties closed by 0, and a last 0 closes the collection.
    std::string collection = Bytes({14, 2, 3, 1}) +
                             "\x07"
                             "Caption"
                             "\x06\x01x"s +
                             Bytes({0, 1}) +
                             "\x05Width"
                             "\x03\x82\x00"s +
                             Bytes({0, 0});
    const struct {
        const char* name;
        std::string value;
    } cases[] = {
        {"null", Bytes({0})},
        {"false", Bytes({8})},
        {"true", Bytes({9})},
        {"nil", Bytes({13})},
        {"Int8", Bytes({2, 1})},
        {"Int16", Bytes({3, 1, 2})},
        {"Int32", Bytes({4, 1, 2, 3, 4})},
        {"Int64", Bytes({19, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"extended", Bytes({5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"single", Bytes({15, 1, 2, 3, 4})},
        {"currency", Bytes({16, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"date", Bytes({17, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"short string", "\x06\x03"
                         "abc"s},
        {"identifier", "\x07\x02"
                       "ab"s},
        {"long string", Bytes({12, 2, 0, 0, 0}) + "ab"},
        {"wide string of 3 units", Bytes({18, 3, 0, 0, 0, 1, 0, 2, 0, 3, 0})},
        {"binary", Bytes({10, 2, 0, 0, 0, 0xAB, 0xCD})},
        {"binary with negative length", Bytes({10, 0xFE, 0xFF, 0xFF, 0xFF})},
        {"set", "\x0B\x06"
                "fsBold"
                "\x08"
                "fsItalic"
                "\x00"s},
        {"nested list", Bytes({1, 2, 1, 1, 6, 1, 'a', 0, 9, 0})},
        {"collection with an index", collection},
    };
    for (const auto& c : cases) {
        // The trailing byte must be left for the next reader.
        TReaderFixture f(c.value + "\x2A");
        f.reader->DiscardValue();
        EXPECT_EQ(f.reader->GetTag(), static_cast<TValueType>(42)) << c.name;
    }
}

TEST(ReaderDiscard, StopsAtTagsThatAreNoValuesAndAtDeepNesting) {
    // Tags that are no value kind, prefix bytes 0xF0 and 0xFF included, fail DiscardValue with the
    // invalid value message; so does a negative long string length, unlike binary.
    for (int tag : {20, 99, 0xF0, 0xFF}) {
        TReaderFixture f(Bytes({tag, 0, 0, 0, 0}));
        EXPECT_EQ(FailureOf([&] { f.reader->DiscardValue(); }), kInvalid) << tag;
    }
    TReaderFixture negative(Bytes({12, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(FailureOf([&] { negative.reader->DiscardValue(); }), kInvalid);

    // depth list openings followed by as many 0 bytes that close them.
    auto nestedLists = [](int depth) {
        return std::string(depth, '\x01') + std::string(depth, '\0');
    };
    // Exactly kMaxNestingDepth levels pass, two bytes per level, and one level more fails; the
    // 4096-byte chunks only speed up delivery.
    TReaderFixture deepest(nestedLists(kMaxNestingDepth), 4096);
    deepest.reader->DiscardValue();
    EXPECT_EQ(deepest.Release(), 2 * kMaxNestingDepth);

    TReaderFixture tooDeep(nestedLists(kMaxNestingDepth + 1), 4096);
    EXPECT_EQ(FailureOf([&] { tooDeep.reader->DiscardValue(); }), kInvalid);

    // A million nested collections cannot exhaust the stack.
    TReaderFixture hostile(std::string(1000000, '\x0E'), 4096);
    EXPECT_EQ(FailureOf([&] { hostile.reader->DiscardValue(); }), kInvalid);
}

TEST(ReaderBuffer, ReleaseMovesTheStreamBackOverUnconsumedBytes) {
    TMemoryStream stream;
    stream.Write("TPF0\x02\x05rest", 10);
    stream.SetPosition(0);
    {
        // The memory stream hands all 10 bytes over in one fill, so its position is 10 while the
        // reader has used 6: four for the signature, two for the Int8.
        TReader reader(stream, kFilerBufferSize);
        reader.GetSignature();
        EXPECT_EQ(reader.GetInteger(), 5);
        EXPECT_EQ(stream.Position(), 10); // the whole stream sits in the buffer
        EXPECT_EQ(reader.BytesLeft(), 4);
    }
    // Destroying the reader moved the stream back by the 4 unread bytes.
    EXPECT_EQ(stream.Position(), 6);
}

} // namespace tfiler_test
