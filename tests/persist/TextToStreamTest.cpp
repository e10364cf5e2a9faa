#include "persist/notation/TextToStream.h"
#include "base/Failures.h"
#include "numtext/NumberText.h"
#include "persist/stream/TMemoryStream.h"
#include "support/SeparatorScope.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace text_to_stream_test {

namespace {

using namespace std::string_literals;

std::string Convert(std::string_view text) {
    TBytesStream input(text);
    TMemoryStream output;
    ConvertTextToStream(input, output);
    return std::string(output.View());
}

// The message of the failure that converting the text raises; empty when none.
std::string Failure(std::string_view text) {
    try {
        Convert(text);
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// A root "A: TB" with one property P of the given value text, and its expected stream.
std::string OneProperty(std::string_view value) {
    return "object A: TB\r\n  P = " + std::string(value) + "\r\nend\r\n";
}
std::string RecordWith(std::string_view valueBytes) {
    return "TPF0\x02TB\x01"
           "A\x01P"s +
           std::string(valueBytes) + "\0\0"s;
}

std::string Extended(long double value) {
    char bytes[10];
    std::memcpy(bytes, &value, 10); // the 80-bit layout is fixed on x86-64
    return "\x05"s + std::string(bytes, 10);
}

// Hexadecimal digits for n bytes, 32 bytes to a line.
std::string HexLines(int n, char digit) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += (i % 32 == 0 ? "\r\n    "s : ""s) + digit + digit;
    return text;
}

} // namespace

TEST(TextToStream, ValuesGiveTheirSmallestKind) {
    struct TCase {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"127", "\x02\x7F"},
        {"128", "\x03\x80\x00"s},
        {"-128", "\x02\x80"},
        {"-32769", "\x04\xFF\x7F\xFF\xFF"},
        {"2147483648", "\x13\x00\x00\x00\x80\x00\x00\x00\x00"s},
        {"-2147483649", "\x13\xFF\xFF\xFF\x7F\xFF\xFF\xFF\xFF"},
        {"$FF", "\x03\xFF\x00"s},
        {"$FFFFFFFFFFFFFFFF", "\x02\xFF"},
        {"1.5", Extended(1.5L)},
        {"7E", Extended(7.0L)},
        {"1.5E-7", Extended(1.5E-7L)},
        {"1.5s", "\x0F\x00\x00\xC0\x3F"s},
        {"3.4028235E38S", "\x0F\xFF\xFF\x7F\x7F"},
        {"125000c", "\x10\x48\xE8\x01\x00\x00\x00\x00\x00"s},
        {"12c", "\x10\x0C\x00\x00\x00\x00\x00\x00\x00"s},
        {"12.5C", "\x10\x0C\x00\x00\x00\x00\x00\x00\x00"s}, // ties to even
        {"13.5c", "\x10\x0E\x00\x00\x00\x00\x00\x00\x00"s},
        {"-0.5c", "\x10\x00\x00\x00\x00\x00\x00\x00\x00"s},
        {"36526d", "\x11\x00\x00\x00\x00\xC0\xD5\xE1\x40"s},
        {"'It''s'", "\x06\x04It's"},
        {"'It'#39's'", "\x06\x04It's"},
        {"''", "\x06\x00"s},
        {"'abc' +\r\n    'def'", "\x06\x06"
                                 "abcdef"},
        {"#8364", "\x12\x01\x00\x00\x00\xAC\x20"s},
        {"'abc'#300", "\x12\x04\x00\x00\x00"
                      "a\0b\0c\0\x2C\x01"s},
        // Pieces of both string kinds join into one wide string, in either order.
        {"#8364 + 'ab'", "\x12\x03\x00\x00\x00\xAC\x20"
                         "a\0b\0"s},
        {"'\xE4' + #8364", "\x12\x02\x00\x00\x00\xE4\x00\xAC\x20"s},
        {"True", "\x09"},
        {"fALSE", "\x08"},
        {"NIL", "\x0D"},
        {"null", "\x00"s},
        {"vsReport", "\x07\x08vsReport"},
        {"Form1.Button1", "\x07\x0D"
                          "Form1.Button1"},
        {"[a, 5, b]", "\x0B\x01"
                      "a\x01"
                      "5\x01"
                      "b\x00"s},
        {"[ $1F ,x ]", "\x0B\x03$1F\x01x\x00"s},
        {"[]", "\x0B\x00"s},
        {"{}", "\x0A\x00\x00\x00\x00"s},
        {"{ }", "\x0A\x00\x00\x00\x00"s},
        {"{0A 0B}", "\x0A\x02\x00\x00\x00\x0A\x0B"s},
        {"{0a0B}", "\x0A\x02\x00\x00\x00\x0A\x0B"s},
        {"()", "\x01\x00"s},
        {"(1\r\n 'a' (x))", "\x01\x02\x01\x06\x01"
                            "a\x01\x07\x01x\x00\x00"s},
        {"<>", "\x0E\x00"s},
        {"<\r\n item\r\n  Caption = 'x'\r\n  Font.Size = 1\r\n end>", "\x0E\x01\x07"
                                                                      "Caption\x06\x01x\x09"
                                                                      "Font.Size\x02\x01\x00\x00"s},
        // An index of -1 is dropped; any other one is written before the list tag.
        {"< item [2] end ITEM [-1] END Item [-7] end>",
         "\x0E\x02\x02\x01\x00\x01\x00\x02\xF9\x01\x00\x00"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(OneProperty(c.text)), RecordWith(c.bytes)) << c.text;
}

TEST(TextToStream, LongStringsAndDottedNames) {
    const std::string piece(100, 'x');
    EXPECT_EQ(Convert(OneProperty("'" + piece + "' + '" + piece + "'+'" + piece + "'")),
              RecordWith("\x0C\x2C\x01\x00\x00"s + piece + piece + piece));
    EXPECT_EQ(Convert(OneProperty("'" + std::string(255, 'y') + "'")),
              RecordWith("\x06\xFF" + std::string(255, 'y')));
    // Blanks and line breaks may stand around the dots of a property name.
    EXPECT_EQ(Convert("object A: TB\n  Font . Name\n  = 1\nend"), "TPF0\x02TB\x01"
                                                                  "A\x09"
                                                                  "Font.Name\x02\x01\x00\x00"s);
}

TEST(TextToStream, ComponentHeaders) {
    struct TCase {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"object TB end", "TPF0\x02TB\x00\x00\x00"s},
        {"object X: TY [3] end", "TPF0\xF2\x02\x03\x02TY\x01X\x00\x00"s},
        {"object X: TY [-3] end", "TPF0\x02TY\x01X\x00\x00"s},
        {"inherited X: TY end", "TPF0\xF1\x02TY\x01X\x00\x00"s},
        {"INLINE X: TY end", "TPF0\xF4\x02TY\x01X\x00\x00"s},
        {"Inherited TY [0] end", "TPF0\xF3\x02\x00\x02TY\x00\x00\x00"s},
        // The position's low 32 bits, as a signed number.
        {"object X: TY [$100000005] end", "TPF0\xF2\x02\x05\x02TY\x01X\x00\x00"s},
        {"object X: TY [$FFFFFFFF] end", "TPF0\x02TY\x01X\x00\x00"s},
        {"object A: TB\r\n  P = 1\r\n  object C: TD\r\n    Q = 2\r\n  end\r\n  inline TE "
         "end\r\nend",
         "TPF0\x02TB\x01"
         "A\x01P\x02\x01\x00\x02TD\x01"
         "C\x01Q\x02\x02\x00\x00\xF4\x02TE\x00\x00\x00\x00"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c.text), c.bytes) << c.text;
}

TEST(TextToStream, KeywordCaseAndLineEndsDoNotMatter) {
    const std::string lower =
        "object ListView1: TListView\r\n  Left = 8\r\n  Columns = <\r\n    item\r\n"
        "      Caption = 'F'#252'r wen'\r\n    end>\r\n  Items.Data = {\r\n    0A0B}\r\nend\r\n";
    std::string upper = lower;
    const std::vector<std::pair<std::string, std::string>> keywords = {
        {"object", "OBJECT"}, {"item\r", "ITEM\r"}, {"end", "END"}};
    for (const auto& [from, to] : keywords)
        for (std::size_t at; (at = upper.find(from)) != std::string::npos;)
            upper.replace(at, from.size(), to);
    std::string lfOnly = lower;
    for (std::size_t at; (at = lfOnly.find('\r')) != std::string::npos;)
        lfOnly.erase(at, 1);
    const std::string expected = Convert(lower);
    EXPECT_EQ(expected.substr(0, 29), "TPF0\x09TListView\x09ListView1\x04Left"s);
    EXPECT_EQ(Convert(upper), expected);
    EXPECT_EQ(Convert(lfOnly), expected);
}

TEST(TextToStream, SyntaxFailuresNameTheLine) {
    struct TCase {
        std::string text;
        std::string message;
    } cases[] = {
        {"object A: TB\r\n  P 1\r\nend", "''='' erwartet in Zeile 2"},
        {"thing A: TB end", "OBJECT erwartet in Zeile 1"},
        {"object : TB end", "Bezeichner erwartet in Zeile 1"},
        {"object A: 5 end", "Bezeichner erwartet in Zeile 1"},
        {"object A: TB [x] end", "Zahl erwartet in Zeile 1"},
        {"object A: TB [3 end", "'']'' erwartet in Zeile 1"},
        {"object A: TB\n P = 'abc' + 5\nend", "String erwartet in Zeile 2"},
        {"object A: TB\n P = 'abc' +\n\n end", "String erwartet in Zeile 4"},
        {"object A: TB\n P = [a b]\nend", "'','' erwartet in Zeile 2"},
        {"object A: TB\n P = [1.5]\nend", "Bezeichner erwartet in Zeile 2"},
        {"object A: TB\n P = <\n thing\n end>\nend", "item erwartet in Zeile 3"},
        {"object A: TB\n P = < item [a] end>\nend", "Zahl erwartet in Zeile 2"},
        {"object A: TB\n P = 'abc\nend", "Ung\xFCltige Stringkonstante in Zeile 2"},
        {"object A: TB\n P = )\nend", "Ung\xFCltiger Wert der Eigenschaft in Zeile 2"},
        {"object A: TB\n P = \xFC\nend", "Ung\xFCltiger Wert der Eigenschaft in Zeile 2"},
        {"object A: TB\n P = (1\n", "Ung\xFCltiger Wert der Eigenschaft in Zeile 3"},
        {"object A: TB\n P = {0A0}\nend", "Ung\xFCltiger Bin\xE4rwert in Zeile 2"},
        {"object A: TB\n P = {0A\n", "Ung\xFCltiger Bin\xE4rwert in Zeile 3"},
        {"object A: TB\n Font . = 1\nend", "Bezeichner erwartet in Zeile 2"},
        {"object A: TB\n Font.\n5 = 1\nend", "Bezeichner erwartet in Zeile 3"},
        {"object A: TB\n P = Form1. Button1\nend", "Bezeichner erwartet in Zeile 2"},
        // Form1 is the value; the dot then stands where a property name must.
        {"object A: TB\n P = Form1 . Button1\nend", "Bezeichner erwartet in Zeile 2"},
        {"object A: TB\n P = 1\n", "Bezeichner erwartet in Zeile 3"},
        {"object A: TB\n P = < item\n Q = 1\n", "Bezeichner erwartet in Zeile 4"},
        {"object A: TB\n object C: TD\n end\n", "OBJECT erwartet in Zeile 4"},
        // A NUL ends the text; the construct in progress fails as at the end.
        {"object A: TB\n P = 'a'\0'b'\nend"s, "Bezeichner erwartet in Zeile 2"},
        // After the final end only the next token is scanned, and it can fail on its own.
        {"object A: TB end\n\n 'abc", "Ung\xFCltige Stringkonstante in Zeile 3"},
        {"object A: TB\n P = 1\n" + std::string(5000, 'x') + "\nend\n", "Zeile zu lang in Zeile 3"},
    };
    for (const auto& c : cases) {
        try {
            Convert(c.text);
            ADD_FAILURE() << c.text;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.text;
        }
    }
}

TEST(TextToStream, ConversionFailuresCarryNoLine) {
    struct TCase {
        std::string value;
        std::string message;
    } cases[] = {
        {"-", "'-' ist kein g\xFCltiger Integerwert"},
        {"-INF", "'-' ist kein g\xFCltiger Integerwert"},
        {"9223372036854775808", "'9223372036854775808' ist kein g\xFCltiger Integerwert"},
        {"1.2.3", "'1.2.3' ist kein g\xFCltiger Gleitkommawert"},
        {"1-2s", "'1-2' ist kein g\xFCltiger Gleitkommawert"},
        {"1E5000", "'1E5000' ist kein g\xFCltiger Gleitkommawert"},
        {"3.5E38s", "Gleitkomma\xFC"
                    "berlauf"},
        {"-1E309d", "Gleitkomma\xFC"
                    "berlauf"},
        {"9223372036854775808c", "Ung\xFCltige Gleitkommaoperation"},
        {"-9223372036854775809c", "Ung\xFCltige Gleitkommaoperation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Failure(OneProperty(c.value)), c.message) << c.value;
    EXPECT_THROW(Convert(OneProperty("3.5E38s")), EOverflow);
    EXPECT_THROW(Convert(OneProperty("1E19c")), EInvalidOp);
    EXPECT_EQ(Convert(OneProperty("-9223372036854775808c")),
              RecordWith("\x10\x00\x00\x00\x00\x00\x00\x00\x80"s));
    // Non-finite texts are no floats: INF and NAN are identifiers.
    EXPECT_EQ(Convert(OneProperty("INF")), RecordWith("\x07\x03INF"));
}

TEST(TextToStream, NestingIsLimited) {
    auto lists = [](int n) { return OneProperty(std::string(n, '(') + std::string(n, ')')); };
    auto children = [](int n) {
        std::string text;
        for (int i = 0; i <= n; ++i)
            text += "object T" + std::to_string(i) + "\n";
        for (int i = 0; i <= n; ++i)
            text += "end\n";
        return text;
    };
    auto collections = [](int n) {
        std::string text = "object A: TB\n P = ";
        for (int i = 1; i < n; ++i)
            text += "< item\nP = ";
        text += "<>";
        for (int i = 1; i < n; ++i)
            text += " end >\n";
        return text + "\nend\n";
    };
    EXPECT_EQ(Failure(lists(256)), "");
    EXPECT_EQ(Failure(children(256)), "");
    EXPECT_EQ(Failure(collections(256)), "");
    EXPECT_EQ(Failure(lists(257)), "Ung\xFCltiger Wert der Eigenschaft in Zeile 2");
    EXPECT_EQ(Failure(children(257)), "Ung\xFCltiger Wert der Eigenschaft in Zeile 258");
    EXPECT_EQ(Failure(collections(257)), "Ung\xFCltiger Wert der Eigenschaft in Zeile 258");
    EXPECT_EQ(Failure(OneProperty("(" + std::string(100, '<') + ")")), "item erwartet in Zeile 2");
}

// Floats are read with "." while the regional settings stay as they are, also during
// the conversion: the output sees the regional comma when the writer hands it the bytes.
TEST(TextToStream, ReadsFloatsWithAPointAndLeavesTheRegionalSettingsAlone) {
    TSeparatorScope comma(',');
    std::string seen;
    TWatchedStream output([&seen] { seen += NumberFormat.DecimalSeparator; });
    TBytesStream input(OneProperty("1.5"));
    ConvertTextToStream(input, output);
    EXPECT_EQ(output.View(), RecordWith(Extended(1.5L)));
    EXPECT_EQ(seen, ",");
    EXPECT_EQ(NumberFormat.DecimalSeparator, ',');
}

TEST(TextToStream, FlushesOnFailure) {
    TSeparatorScope comma(',');

    // Output is appended at its position; what was written before the failure is there.
    TBytesStream input("object A: TB\n Items.Data = {" + HexLines(10000, '0') + "}\n Q = )\nend");
    TMemoryStream output;
    output.Write("keep", 4);
    EXPECT_THROW(ConvertTextToStream(input, output), EParserError);
    EXPECT_EQ(NumberFormat.DecimalSeparator, ',');
    EXPECT_EQ(output.View().substr(0, 8), "keepTPF0");
    EXPECT_EQ(output.Size(), 4 + 4 + 5 + 11 + 5 + 10000 + 2);
    // The input stands at the token at fault.
    EXPECT_EQ(input.Position(), static_cast<std::int64_t>(std::string(input.View()).find(')')));
}

TEST(TextToStream, InputStandsAtTheTokenAfterTheText) {
    TBytesStream input("object A: TB end   trailing ' words");
    TMemoryStream output;
    ConvertTextToStream(input, output);
    EXPECT_EQ(input.Position(), 19);
    EXPECT_EQ(output.View(), "TPF0\x02TB\x01"
                             "A\x00\x00"s);
}

TEST(TextToStream, FullOutputFailsWithWriteError) {
    TBytesStream input(OneProperty("{" + HexLines(5000, 'A') + "}"));
    TFullDiskStream output(4100);
    try {
        ConvertTextToStream(input, output);
        ADD_FAILURE();
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Stream-Write-Fehler");
    }
}

} // namespace text_to_stream_test
