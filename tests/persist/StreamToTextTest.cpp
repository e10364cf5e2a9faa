/*
 * Checks that ConvertStreamToText reads a binary record stream built with TWriter through Written
 * and appends its text form to an output stream. Records open with object, inherited or inline,
 * properties are indented by two spaces per level, and every line ends in CR LF. Render and
 * RenderedValue wrap one stream or one property value so that each value kind can be compared
 * alone. Later tests cover splitting long values into 64-character lines, failures that keep the
 * text already written, the nesting bound, an output that fills up, and the decimal separator used
 * while floats are written.
 */
#include "persist/notation/StreamToText.h"
#include "base/Failures.h"
#include "base/Messages.h"
#include "numtext/NumberText.h"
#include "persist/stream/TFiler.h"
#include "persist/stream/TMemoryStream.h"
#include "support/SeparatorScope.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace stream_to_text_test {

namespace {

using namespace std::string_literals;

// The output starts empty, so the whole view is exactly what the converter appended. Any exception
// from the conversion reaches the caller unchanged, which the failure tests rely on.
std::string Render(const std::string& stream) {
    TTrickleStream input(stream, 7);
    TMemoryStream output;
    ConvertStreamToText(input, output);
    return std::string(output.View());
}

// The text of a root record "object A: T" with one property P holding the value that
// put writes; what stands after "P = " up to the record's last line.
std::string RenderedValue(const std::function<void(TWriter&)>& put) {
    // The first list end closes the property list and the second closes the empty list of child
    // records, so the root record ends cleanly after P.
    std::string text = Render(Written([&](TWriter& w) {
        w.PutSignature();
        w.PutName("T");
        w.PutName("A");
        w.PutName("P");
        put(w);
        w.PutListEnd();
        w.PutListEnd();
    }));
    // For an integer 564 the full text is "object A: T\r\n  P = 564\r\nend\r\n" and the slice is
    // "564". Values that span lines keep their inner CR LF and indentation in the slice.
    const std::string head = "object A: T\r\n  P = ";
    const std::string tail = "\r\nend\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    return text.substr(head.size(), text.size() - head.size() - tail.size());
}

// Gives bytes 0, 1, ..., count-1, so the hex rendering of the result is easy to predict. For
// example, 40 bytes give 000102...2627.
std::string BytesFrom0(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// The bytes are handed over through the callback that PutBinary calls with a stream, rather than
// being passed to PutBinary directly.
void PutBytes(TWriter& w, const std::string& bytes) {
    w.PutBinary(
        [&](TStream& s) { s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())); });
}

// One collection item: a list holding Caption and Width, which the converter renders as an item
// block closed by end.
void PutColumn(TWriter& w, const std::string& caption, int width) {
    w.PutListBegin();
    w.PutName("Caption");
    w.PutString(caption);
    w.PutName("Width");
    w.PutInteger(width);
    w.PutListEnd();
}

} // namespace

// Prefix flags of 0 give a plain object header and no [index]. The 40 bytes of Items.Data render
// as 32 bytes (64 digits) on one line and the remaining 8 on the next, with the closing brace on
// that last line.
TEST(StreamToText, RendersTheListRecordExample) {
    std::string stream = Written([](TWriter& w) {
        w.PutSignature();
        w.PutPrefix(0, 0);
        w.PutName("TListView");
        w.PutName("ListView1");
        for (auto [name, value] :
             {std::pair{"Left", 8}, {"Top", 40}, {"Width", 564}, {"Height", 209}}) {
            w.PutName(name);
            w.PutInteger(value);
        }
        w.PutName("Columns");
        // The collection tag is followed by list-bracketed items and closed by a single list end.
        // Its text is < ... > with the > attached to the last item's end.
        w.PutTag(TValueType::Collection);
        PutColumn(w, "Geschenk", 130);
        PutColumn(w, "F\xFCr wen", 90);
        w.PutListEnd();
        w.PutName("Items.Data");
        PutBytes(w, BytesFrom0(40));
        w.PutName("RowSelect");
        w.PutBoolean(true);
        w.PutName("TabOrder");
        w.PutInteger(0);
        w.PutName("ViewStyle");
        w.PutIdentifier("vsReport");
        w.PutListEnd();
        w.PutListEnd();
    });
    EXPECT_EQ(Render(stream),
              "object ListView1: TListView\r\n"
              "  Left = 8\r\n"
              "  Top = 40\r\n"
              "  Width = 564\r\n"
              "  Height = 209\r\n"
              "  Columns = <\r\n"
              "    item\r\n"
              "      Caption = 'Geschenk'\r\n"
              "      Width = 130\r\n"
              "    end\r\n"
              "    item\r\n"
              "      Caption = 'F\xFCr wen'\r\n"
              "      Width = 90\r\n"
              "    end>\r\n"
              "  Items.Data = {\r\n"
              "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n"
              "    2021222324252627}\r\n"
              "  RowSelect = True\r\n"
              "  TabOrder = 0\r\n"
              "  ViewStyle = vsReport\r\n"
              "end\r\n");
}

// Each value is compared without its surrounding record. Control bytes and the apostrophe become
// #n codes outside the quotes, and a quoted run resumes after them. Single, date and currency
// values carry the suffixes s, d and c, while extended values carry none.
TEST(StreamToText, SingleValues) {
    const struct {
        const char* name;
        std::function<void(TWriter&)> put;
        std::string text;
    } cases[] = {
        {"Int16", [](TWriter& w) { w.PutInteger(564); }, "564"},
        {"Int8", [](TWriter& w) { w.PutInteger(-11); }, "-11"},
        {"Int32", [](TWriter& w) { w.PutInteger(INT32_MIN); }, "-2147483648"},
        {"Int64", [](TWriter& w) { w.PutInt64(5000000000LL); }, "5000000000"},
        {"Int64 min", [](TWriter& w) { w.PutInt64(INT64_MIN); }, "-9223372036854775808"},
        {"apostrophe", [](TWriter& w) { w.PutString("It's"); }, "'It'#39's'"},
        {"line break", [](TWriter& w) { w.PutString("a\r\nb"); }, "'a'#13#10'b'"},
        {"tab and umlaut", [](TWriter& w) { w.PutString("\t\xE4"); }, "#9'\xE4'"},
        {"byte 0 and 31", [](TWriter& w) { w.PutString("\0\x1F"s); }, "#0#31"},
        {"empty string", [](TWriter& w) { w.PutString(""); }, "''"},
        {"long string value", [](TWriter& w) { w.PutString(std::string(60, 'a')); },
         "'" + std::string(60, 'a') + "'"},
        {"wide string", [](TWriter& w) { w.PutWideString(u"\u20AC 5\u00FC'"); },
         "#8364' 5\xFC'#39"},
        {"empty wide string", [](TWriter& w) { w.PutWideString(u""); }, "''"},
        {"identifier", [](TWriter& w) { w.PutIdentifier("vsReport"); }, "vsReport"},
        {"false", [](TWriter& w) { w.PutBoolean(false); }, "False"},
        {"nil", [](TWriter& w) { w.PutIdentifier("NIL"); }, "nil"},
        {"null", [](TWriter& w) { w.PutTag(TValueType::Null); }, "Null"},
        {"set",
         [](TWriter& w) {
             // The set's member names are ended by an empty name and are rendered comma-separated
             // inside brackets.
             w.PutTag(TValueType::Set);
             w.PutName("fsBold");
             w.PutName("fsItalic");
             w.PutName("");
         },
         "[fsBold, fsItalic]"},
        {"empty set",
         [](TWriter& w) {
             // With only the ending empty name present, the set is rendered as [].
             w.PutTag(TValueType::Set);
             w.PutName("");
         },
         "[]"},
        {"binary", [](TWriter& w) { PutBytes(w, "\x01\xAB\xFF"); }, "{01ABFF}"},
        {"currency", [](TWriter& w) { w.PutCurrency(125000); }, "125000c"},
        {"extended", [](TWriter& w) { w.PutExtended(0.5L); }, "0.5"},
        {"small extended", [](TWriter& w) { w.PutExtended(1.5E-7L); }, "1.5E-7"},
        {"large extended", [](TWriter& w) { w.PutExtended(1E20L); }, "1E20"},
        {"single", [](TWriter& w) { w.PutSingle(2.5f); }, "2.5s"},
        {"date", [](TWriter& w) { w.PutDate(45000.25); }, "45000.25d"},
        {"empty collection",
         [](TWriter& w) {
             w.PutTag(TValueType::Collection);
             w.PutListEnd();
         },
         "<>"},
        {"empty list",
         [](TWriter& w) {
             // An empty list stays on the property line as ().
             w.PutListBegin();
             w.PutListEnd();
         },
         "()"},
        {"list of strings",
         [](TWriter& w) {
             // A list with content starts its elements on new lines, indented two levels. The
             // closing parenthesis joins the last element.
             w.PutListBegin();
             w.PutString("a");
             w.PutString("b");
             w.PutListEnd();
         },
         "(\r\n    'a'\r\n    'b')"},
        {"nested list",
         [](TWriter& w) {
             // Each nested list adds two more spaces of indentation, and both closing parentheses
             // follow the innermost value.
             w.PutListBegin();
             w.PutListBegin();
             w.PutInteger(1);
             w.PutListEnd();
             w.PutListEnd();
         },
         "(\r\n    (\r\n      1))"},
        {"collection item with index",
         [](TWriter& w) {
             // An integer standing before an item's list opener becomes the item header item [3].
             // The second item has no such integer and renders as a plain item.
             w.PutTag(TValueType::Collection);
             w.PutInteger(3);
             w.PutListBegin();
             w.PutName("Width");
             w.PutInteger(-2);
             w.PutListEnd();
             w.PutListBegin();
             w.PutListEnd();
             w.PutListEnd();
         },
         "<\r\n    item [3]\r\n      Width = -2\r\n    end\r\n    item\r\n    end>"},
    };
    // The case name is attached to the failure message, because the table runs inside one test.
    for (const auto& c : cases)
        EXPECT_EQ(RenderedValue(c.put), c.text) << c.name;
}

// When a value has more than 64 characters, it moves to its own line indented by four spaces and
// is cut into 64-character pieces joined by " +". A #n code counts as one character. For example,
// 5 characters of "It's " plus 59 x make the first 64, and the remaining 11 x, #13#10 and end make
// 16.
TEST(StreamToText, LongStringsAreSplitIntoLinesOf64Characters) {
    auto Codes39 = [](int count) {
        std::string codes;
        for (int i = 0; i < count; ++i)
            codes += "#39";
        return codes;
    };
    const std::string x64(64, 'x'), x65(65, 'x');
    const std::string cont = " +\r\n    ";
    const struct {
        const char* name;
        std::string value;
        std::string text;
    } cases[] = {
        {"64 characters stay on the line", x64, "'" + x64 + "'"},
        {"65 characters take two more lines", x65, "\r\n    '" + x64 + "'" + cont + "'x'"},
        {"a code as the 64th character", std::string(63, 'y') + "\tz",
         "\r\n    '" + std::string(63, 'y') + "'#9" + cont + "'z'"},
        {"a code as the 65th character", x64 + "\t", "\r\n    '" + x64 + "'" + cont + "#9"},
        {"the example of 80 characters", "It's " + std::string(70, 'x') + "\r\nend",
         "\r\n    'It'#39's " + std::string(59, 'x') + "'" + cont + "'" + std::string(11, 'x') +
             "'#13#10'end'"},
        {"three lines, long string value", std::string(300, 'a'),
         "\r\n    '" + std::string(64, 'a') + "'" + cont + "'" + std::string(64, 'a') + "'" + cont +
             "'" + std::string(64, 'a') + "'" + cont + "'" + std::string(64, 'a') + "'" + cont +
             "'" + std::string(44, 'a') + "'"},
        {"64 codes stay on the line", std::string(64, '\''), Codes39(64)},
        {"65 codes", std::string(65, '\''), "\r\n    " + Codes39(64) + cont + "#39"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RenderedValue([&](TWriter& w) { w.PutString(c.value); }), c.text) << c.name;
    }
    // Wide strings follow the same rules, with units above 255 as codes.
    std::u16string wide(64, u'w');
    // The 64 narrow units fill the first line exactly, so the unit above 255 goes to the
    // continuation line as #8364.
    wide += u'\u20AC';
    EXPECT_EQ(RenderedValue([&](TWriter& w) { w.PutWideString(wide); }),
              "\r\n    '" + std::string(64, 'w') + "'" + cont + "#8364");
}

// A binary value of 32 bytes or more starts on its own line, and each line holds 32 bytes as 64
// hex digits. So 31 bytes stay inline, and 65 bytes give lines of 32, 32 and 1 bytes.
TEST(StreamToText, BinaryLinesOf64Digits) {
    auto hex = [](int from, int count) {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        for (int i = from; i < from + count; ++i) {
            // Masking with 0xFF matches the char wraparound in BytesFrom0, so starts past 255
            // would still agree.
            text += digits[(i & 0xFF) >> 4];
            text += digits[i & 0x0F];
        }
        return text;
    };
    const struct {
        int length;
        std::string text;
    } cases[] = {
        {0, "{}"},
        {31, "{" + hex(0, 31) + "}"},
        {32, "{\r\n    " + hex(0, 32) + "}"},
        {64, "{\r\n    " + hex(0, 32) + "\r\n    " + hex(32, 32) + "}"},
        {65, "{\r\n    " + hex(0, 32) + "\r\n    " + hex(32, 32) + "\r\n    " + hex(64, 1) + "}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderedValue([&](TWriter& w) { PutBytes(w, BytesFrom0(c.length)); }), c.text)
            << c.length;

    // A negative length stands for no bytes.
    EXPECT_EQ(RenderedValue([](TWriter& w) {
                  // The tag and the length bytes are written raw, without PutBinary, and no
                  // content follows them. The converter must produce {} and must not read any
                  // further.
                  w.PutTag(TValueType::Binary);
                  w.PutRaw("\xFF\xFF\xFF\xFF", 4);
              }),
              "{}");
}

// Covers record headers: the flags choose the keyword and the [index] suffix, and child records
// follow their parent's properties, each closed by its own end.
TEST(StreamToText, PrefixesChildrenAndNames) {
    std::string stream = Written([](TWriter& w) {
        w.PutSignature();
        // With both inherited and inline set, the expected header uses inherited.
        w.PutPrefix(ffInherited | ffInline, 0);
        w.PutName("TForm1");
        w.PutName("Form1");
        w.PutListEnd();
        w.PutPrefix(ffInline | ffChildPos, 3);
        w.PutName("TFrame");
        // An empty object name drops both the name and the colon, giving "inline TFrame [3]".
        w.PutName("");
        w.PutListEnd();
        // A child position of -1 is still printed, as [-1], once the ffChildPos flag is set.
        w.PutPrefix(ffChildPos, -1);
        w.PutName("TButton");
        w.PutName("B");
        w.PutName("Caption");
        w.PutString("OK");
        w.PutListEnd();
        w.PutListEnd();
        w.PutListEnd();
        w.PutName("TLabel");
        w.PutName("L");
        w.PutListEnd();
        w.PutListEnd();
        w.PutListEnd();
        // The trailing bytes after the root record must stay unread. The position check below
        // proves that the converter stops reading at the root's final end.
        w.PutRaw("after", 5);
    });
    TMemoryStream input;
    input.WriteBuffer(stream.data(), static_cast<std::int64_t>(stream.size()));
    input.SetPosition(0);
    TMemoryStream output;
    output.WriteBuffer("head\r\n", 6); // the text is appended at the output's position
    ConvertStreamToText(input, output);
    EXPECT_EQ(output.View(), "head\r\n"
                             "inherited Form1: TForm1\r\n"
                             "  inline TFrame [3]\r\n"
                             "    object B: TButton [-1]\r\n"
                             "      Caption = 'OK'\r\n"
                             "    end\r\n"
                             "  end\r\n"
                             "  object L: TLabel\r\n"
                             "  end\r\n"
                             "end\r\n");
    // The input stands directly after the root record.
    EXPECT_EQ(input.Position(), static_cast<std::int64_t>(stream.size()) - 5);
}

// The expected text comes from FormatNumber itself, so this test pins only the delegation and the
// suffixes, not any particular spelling of infinity or NaN.
TEST(StreamToText, NonFiniteFloatsAsTheNumberTextGivesThem) {
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(RenderedValue([&](TWriter& w) { w.PutExtended(inf); }), FormatNumber(inf, '.'));
    EXPECT_EQ(
        RenderedValue([&](TWriter& w) { w.PutSingle(-std::numeric_limits<float>::infinity()); }),
        FormatNumber(-inf, '.') + "s");
    EXPECT_EQ(RenderedValue([](TWriter& w) { w.PutDate(std::nan("")); }),
              FormatNumber(std::numeric_limits<long double>::quiet_NaN(), '.') + "d");
}

// Floats are written with "." while the regional settings stay as they are, also during
// the conversion: the output sees the regional comma when the writer hands it the text.
TEST(StreamToText, WritesFloatsWithAPointAndLeavesTheRegionalSettingsAlone) {
    // The scope sets the regional separator to a comma, yet the rendered floats must still use a
    // point.
    TSeparatorScope comma(',');
    EXPECT_EQ(RenderedValue([](TWriter& w) { w.PutExtended(12.5L); }), "12.5");
    EXPECT_EQ(RenderedValue([](TWriter& w) { w.PutSingle(0.25f); }), "0.25s");

    std::string seen;
    // Each callback appends the separator in effect at that moment. The expected single "," means
    // the callback ran once and saw the regional comma, not the point used in the text.
    TWatchedStream output([&seen] { seen += NumberFormat.DecimalSeparator; });
    TBytesStream input(Written([](TWriter& w) {
        w.PutSignature();
        w.PutName("T");
        w.PutName("A");
        w.PutName("P");
        w.PutExtended(12.5L);
        w.PutListEnd();
        w.PutListEnd();
    }));
    ConvertStreamToText(input, output);
    EXPECT_EQ(output.View(), "object A: T\r\n  P = 12.5\r\nend\r\n");
    EXPECT_EQ(seen, ",");

    // A stream holding only the signature fails, and the separator must still be the regional
    // comma afterwards.
    EXPECT_THROW(Render("TPF0"), EReadError);
    EXPECT_EQ(NumberFormat.DecimalSeparator, ',');
}

// The converter writes text as it goes, so after a failure the output keeps everything up to the
// broken value. The message tells apart a bad signature, input that ends too early, and a
// malformed value.
TEST(StreamToText, FailuresKeepTheTextProducedSoFar) {
    // These bytes render as "object A: T", so each case only has to add the property part after
    // them.
    const std::string header = "TPF0\x01T\x01"
                               "A"s;
    const struct {
        const char* name;
        std::string stream;
        std::string message;
        std::string text;
    } cases[] = {
        {"bad signature", "TPF1\x01T\x00\x00\x00"s, std::string(Msg::InvalidImage), ""},
        {"empty input", "", std::string(Msg::ReadError), ""},
        {"missing end marker", header + "\x01P\x02\x05"s, std::string(Msg::ReadError),
         "object A: T\r\n  P = 5\r\n"},
        {"tag 20", header + "\x01P\x14"s, std::string(Msg::InvalidPropertyValue),
         "object A: T\r\n  P = "},
        {"negative long string", header + "\x01P\x0C\xFF\xFF\xFF\xFF"s,
         std::string(Msg::InvalidPropertyValue), "object A: T\r\n  P = "},
        {"long string beyond the input",
         header + "\x01P\x0C\x00\x00\x01\x00"
                  "abc"s,
         std::string(Msg::ReadError), "object A: T\r\n  P = "},
        {"binary beyond the input",
         header + "\x01P\x0A\x00\x00\x01\x00"
                  "abc"s,
         std::string(Msg::ReadError), "object A: T\r\n  P = {"},
        {"item without list tag", header + "\x01P\x0E\x02\x01\x00\x00"s,
         std::string(Msg::InvalidPropertyValue), "object A: T\r\n  P = <\r\n    item [1]\r\n"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh input and output, so text left over from one case cannot leak
        // into the next.
        TTrickleStream input(c.stream, 5);
        TMemoryStream output;
        try {
            ConvertStreamToText(input, output);
            ADD_FAILURE() << c.name;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
        EXPECT_EQ(output.View(), c.text) << c.name;
    }
}

// A root record holds property P with a chain of nested lists, each closed again, followed by the
// record's two list ends.
TEST(StreamToText, NestingIsLimited) {
    auto nested = [](int depth) {
        return Written([depth](TWriter& w) {
            w.PutSignature();
            w.PutName("T");
            w.PutName("");
            w.PutName("P");
            for (int i = 0; i < depth; ++i)
                w.PutListBegin();
            for (int i = 0; i < depth; ++i)
                w.PutListEnd();
            w.PutListEnd();
            w.PutListEnd();
        });
    };
    // The bound is inclusive: exactly kMaxNestingDepth levels convert, and one more fails with
    // InvalidPropertyValue.
    EXPECT_NO_THROW(Render(nested(kMaxNestingDepth)));
    try {
        Render(nested(kMaxNestingDepth + 1));
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), Msg::InvalidPropertyValue);
    }
    // Child records nest the same way: a million of them fail without exhausting the stack.
    std::string children = "TPF0"s;
    // The repeated child-record headers never end, so the converter has to refuse the depth before
    // the input runs out.
    for (int i = 0; i < 1000000; ++i)
        children += "\x01T\x00\x00"s;
    EXPECT_THROW(Render(children), EReadError);
}

// The 10000-byte binary value makes the text long enough to pass every limit tried, including
// 4096.
TEST(StreamToText, AFullDiskIsAWriteError) {
    std::string stream = Written([](TWriter& w) {
        w.PutSignature();
        w.PutName("T");
        w.PutName("A");
        w.PutName("Data");
        PutBytes(w, std::string(10000, '\x5A'));
        w.PutListEnd();
        w.PutListEnd();
    });
    const std::string full = Render(stream);
    for (std::int64_t limit : {std::int64_t{0}, std::int64_t{100}, std::int64_t{4096},
                               static_cast<std::int64_t>(full.size()) - 1}) {
        TMemoryStream input;
        input.WriteBuffer(stream.data(), static_cast<std::int64_t>(stream.size()));
        input.SetPosition(0);
        // The output keeps exactly the first limit bytes of the full rendering and then fails. The
        // conversion must turn that into EWriteError, and the full size minus one checks the very
        // last byte.
        TFullDiskStream output(limit);
        try {
            ConvertStreamToText(input, output);
            ADD_FAILURE() << limit;
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), Msg::WriteError);
        }
        EXPECT_EQ(output.View(), full.substr(0, static_cast<std::size_t>(limit)));
    }
}

} // namespace stream_to_text_test
