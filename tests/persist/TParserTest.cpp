/*
 * Tests a tokenizer for a text notation that reads its stream through a bounded window, sorts
 * input into symbols, byte and wide strings, integers, floats and single-character tokens,
 * converts tokens to numbers and reports failures with the current line. The helpers scan a text
 * into (kind, text) pairs up to the end token, capture a parser failure's message, and decode a
 * brace-enclosed hex block. Later tests feed the same text through streams that deliver from one
 * byte to a mebibyte at a time and require the same tokens, line counts and the stream position
 * left behind on release.
 */
#include "persist/notation/TParser.h"
#include "base/Failures.h"
#include "numtext/NumberText.h"
#include "persist/stream/TMemoryStream.h"
#include "support/SeparatorScope.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tparser_test {

namespace {

using namespace std::string_literals;

using TTokens = std::vector<std::pair<int, std::string>>;

// The 100000-token cap makes a scan that never reaches the end token still return.
TTokens Scan(TStream& input) {
    TTokens tokens;
    TParser parser(input);
    // The constructor has already read the first token, so Token is valid before any Advance.
    for (int i = 0; i < 100000 && parser.Token() != TokenEnd; ++i, parser.Advance())
        tokens.emplace_back(parser.Token(), parser.TokenText());
    return tokens;
}

TTokens Scan(std::string_view text) {
    TBytesStream input(text);
    return Scan(input);
}

// The message of the parser failure that the callable raises; empty when none.
template <typename F> std::string ParserFailure(F&& f) {
    try {
        f();
    } catch (const EParserError& e) {
        return e.Message();
    }
    return {};
}

std::string FailureOfScan(std::string_view text) {
    return ParserFailure([&] { Scan(text); });
}

// Returns the decoded bytes, or "failed" with the message stored when failure is given; on success
// the current token must be the closing brace.
std::string HexBlock(std::string_view text, std::string* failure = nullptr) {
    TBytesStream input(text);
    TParser parser(input);
    TMemoryStream bytes;
    try {
        parser.ReadHexBlock(bytes);
    } catch (const EParserError& e) {
        if (failure)
            *failure = e.Message();
        return "failed";
    }
    EXPECT_EQ(parser.Token(), '}');
    return std::string(bytes.View());
}

} // namespace

// A number takes in points, exponent letters, signs and one trailing s, c or d and then becomes a
// float token even when malformed, as 1-2; a lone $ or - is still an integer token, and in 3Dx the
// x after the suffix starts a symbol.
TEST(Parser, ScansEveryTokenKind) {
    const int sym = TokenSymbol, str = TokenString, num = TokenInteger, flt = TokenFloat;
    struct TCase {
        std::string text;
        TTokens tokens;
    } cases[] = {
        {"object Form1: TForm1 [3]",
         {{sym, "object"},
          {sym, "Form1"},
          {':', ":"},
          {sym, "TForm1"},
          {'[', "["},
          {num, "3"},
          {']', "]"}}},
        {"_a1_b2 Font.Name", {{sym, "_a1_b2"}, {sym, "Font"}, {'.', "."}, {sym, "Name"}}},
        {"$1F $ -5 - 12 1.5s 7E 12c 1-2 3Dx 1e+5",
         {{num, "$1F"},
          {num, "$"},
          {num, "-5"},
          {num, "-"},
          {num, "12"},
          {flt, "1.5s"},
          {flt, "7E"},
          {flt, "12c"},
          {flt, "1-2"},
          {flt, "3D"},
          {sym, "x"},
          {flt, "1e+5"}}},
        // Bytes 1 to 32 separate tokens; bytes above 127 are character tokens of their own.
        {"a\x01\tb\r\n\xFC\xFC=",
         {{sym, "a"}, {sym, "b"}, {0xFC, "\xFC"}, {0xFC, "\xFC"}, {'=', "="}}},
        {"'It''s'#13#10'x' 'y'", {{str, "It's\r\nx"}, {str, "y"}}},
        // A NUL ends the text; the end token then stays.
        {std::string("a \0 b", 5), {{sym, "a"}}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
}

TEST(Parser, FloatSuffix) {
    TBytesStream input("1.5s 12C 36526d 1.5 7");
    TParser parser(input);
    std::string suffixes;
    for (; parser.Token() != TokenEnd; parser.Advance())
        suffixes += parser.FloatSuffix() ? parser.FloatSuffix() : '-';
    EXPECT_EQ(suffixes, "sCd--");
}

// Quoted parts and #codes join into one token, and " next" after each case checks that scanning
// stops right behind it. While every code fits a byte the token is a byte string; one code above
// 255 makes the whole token wide, the quoted bytes widened one unit each, so 0xE4 becomes U+00E4.
// A bare # gives a NUL and leading zeros do not count.
TEST(Parser, DecodesStringTokens) {
    struct TCase {
        std::string text;
        int kind;
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"'It''s'", TokenString, "It's", {}},
        {"'It'#39's'", TokenString, "It's", {}},
        {"#13#10", TokenString, "\r\n", {}},
        {"'F'#252'r'", TokenString, "F\xFCr", {}},
        {"''", TokenString, "", {}},
        {"''''", TokenString, "'", {}},
        {"#", TokenString, std::string(1, '\0'), {}},
        {"#000000000065", TokenString, "A", {}},
        {"'\xE4'#255", TokenString, "\xE4\xFF", {}},
        {"#8364", TokenWideString, {}, u"\u20AC"},
        {"'a\xE4'#300", TokenWideString, {}, u"a\u00E4\u012C"},
        {"#256'x'", TokenWideString, {}, u"\u0100x"},
        // Codes beyond 32 bits: wide, the unit is the value modulo 65536.
        {"#65601", TokenWideString, {}, u"A"},
        {"#99999999999999999999", TokenWideString, {}, std::u16string(1, char16_t(65535))},
        {"#0000000000000000000256", TokenWideString, {}, u"\u0100"},
    };
    for (const auto& c : cases) {
        TBytesStream input(c.text + " next");
        TParser parser(input);
        EXPECT_EQ(parser.Token(), c.kind) << c.text;
        if (c.kind == TokenString)
            EXPECT_EQ(parser.TokenText(), c.bytes) << c.text;
        else
            EXPECT_EQ(parser.TokenUnits(), c.units) << c.text;
        EXPECT_EQ(parser.Advance(), TokenSymbol) << c.text;
        EXPECT_EQ(parser.TokenText(), "next") << c.text;
    }
}

// A quoted part cannot cross a line feed, a carriage return or a NUL; the failure names the line
// where the quote opened, 3 in the second case.
TEST(Parser, UnclosedQuotedPartFailsOnItsLine) {
    EXPECT_EQ(FailureOfScan("'abc"), "Ung\xFCltige Stringkonstante in Zeile 1");
    EXPECT_EQ(FailureOfScan("a\n\n 'abc\ndef'"), "Ung\xFCltige Stringkonstante in Zeile 3");
    EXPECT_EQ(FailureOfScan("'ab\r\n'"), "Ung\xFCltige Stringkonstante in Zeile 1");
    EXPECT_EQ(FailureOfScan(std::string("'a\0b'", 5)), "Ung\xFCltige Stringkonstante in Zeile 1");
}

// Decimal tokens must fit a signed 64-bit value; hex tokens take up to 16 digits as a bit pattern,
// so $FFFFFFFFFFFFFFFF is -1 and $8000000000000000 the minimum. A lone sign or $, or any overflow,
// raises EConvertError quoting the token.
TEST(Parser, TokenAsInteger) {
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    struct TCase {
        std::string text;
        std::int64_t value;
    } good[] = {
        {"0", 0},
        {"127", 127},
        {"-32769", -32769},
        {"9223372036854775807", max},
        {"-9223372036854775808", min},
        {"$FF", 255},
        {"$ff", 255},
        {"$FFFFFFFFFFFFFFFF", -1},
        {"$8000000000000000", min},
        {"$0000000000000001", 1},
    };
    for (const auto& c : good) {
        TBytesStream input(c.text);
        EXPECT_EQ(TParser(input).TokenAsInteger(), c.value) << c.text;
    }
    for (std::string bad : {"-", "$", "9223372036854775808", "-9223372036854775809",
                            "99999999999999999999", "$10000000000000000"}) {
        TBytesStream input(bad);
        TParser parser(input);
        try {
            parser.TokenAsInteger();
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + bad + "' ist kein g\xFCltiger Integerwert");
        }
    }
}

TEST(Parser, TokenAsFloatReadsWithPointWhateverTheSeparator) {
    // The scope sets a comma as decimal separator; TokenAsFloat still reads a point and drops the
    // suffix, and the last check shows the setting unchanged afterwards.
    TSeparatorScope comma(',');
    struct TCase {
        std::string text;
        long double value;
    } good[] = {{"1.5", 1.5L}, {"1.5s", 1.5L},      {"125000c", 125000.0L},
                {"7E", 7.0L},  {"1.5E-7", 1.5E-7L}, {"-0.25d", -0.25L}};
    for (const auto& c : good) {
        TBytesStream input(c.text);
        EXPECT_EQ(TParser(input).TokenAsFloat(), c.value) << c.text;
    }
    for (std::string bad : {"1.2.3", "1-2", "1E5000", "1.5e+-3s"}) {
        TBytesStream input(bad);
        TParser parser(input);
        // The message quotes the token without its suffix, so "1.5e+-3s" shows as "1.5e+-3".
        std::string shown = parser.FloatSuffix() ? bad.substr(0, bad.size() - 1) : bad;
        try {
            parser.TokenAsFloat();
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + shown + "' ist kein g\xFCltiger Gleitkommawert");
        }
    }
    EXPECT_EQ(NumberFormat.DecimalSeparator, ',');
}

// RequireToken names the expected kind or character; both string kinds share one message, and so
// do both number kinds.
TEST(Parser, RequireMessagesCarryTheLine) {
    struct TCase {
        int kind;
        std::string message;
    } cases[] = {
        {TokenSymbol, "Bezeichner erwartet in Zeile 3"},
        {TokenString, "String erwartet in Zeile 3"},
        {TokenWideString, "String erwartet in Zeile 3"},
        {TokenInteger, "Zahl erwartet in Zeile 3"},
        {TokenFloat, "Zahl erwartet in Zeile 3"},
        {'=', "''='' erwartet in Zeile 3"},
        {']', "'']'' erwartet in Zeile 3"},
    };
    for (const auto& c : cases) {
        // Line feeds alone count lines, with or without carriage returns.
        TBytesStream input("\r\n\n  (");
        TParser parser(input);
        EXPECT_EQ(parser.LineNumber(), 3);
        EXPECT_EQ(ParserFailure([&] { parser.RequireToken(c.kind); }), c.message);
    }
    TBytesStream input("\n\nobjekt");
    TParser parser(input);
    EXPECT_NO_THROW(parser.RequireToken(TokenSymbol));
    // IsSymbol ignores case, so "objekt" matches "OBJEKT" but not the different word "OBJECT", and
    // RequireSymbol names the word it wanted.
    EXPECT_TRUE(parser.IsSymbol("OBJEKT"));
    EXPECT_FALSE(parser.IsSymbol("OBJECT"));
    EXPECT_EQ(ParserFailure([&] { parser.RequireSymbol("OBJECT"); }), "OBJECT erwartet in Zeile 3");
}

// Points join symbols only with no space between; a space before the point ends the identifier and
// leaves the point as the next token, while a point followed by a space, a digit, the end or a
// non-symbol byte fails on that line.
TEST(Parser, DottedIdentifier) {
    {
        TBytesStream input("Form1.Button1._x9 next");
        TParser parser(input);
        EXPECT_EQ(parser.DottedIdentifier(), "Form1.Button1._x9");
        EXPECT_EQ(parser.Advance(), TokenSymbol);
        EXPECT_EQ(parser.TokenText(), "next");
    }
    {
        TBytesStream input("Form1 . Button1");
        TParser parser(input);
        EXPECT_EQ(parser.DottedIdentifier(), "Form1");
        EXPECT_EQ(parser.Advance(), '.');
    }
    for (std::string bad : {"\nForm1. Button1", "\nForm1.5", "\nForm1.", "\nA.b.\xFC"}) {
        TBytesStream input(bad);
        TParser parser(input);
        EXPECT_EQ(ParserFailure([&] { parser.DottedIdentifier(); }),
                  "Bezeichner erwartet in Zeile 2")
            << bad;
    }
    TBytesStream input("'x'");
    TParser parser(input);
    EXPECT_EQ(ParserFailure([&] { parser.DottedIdentifier(); }), "Bezeichner erwartet in Zeile 1");
}

TEST(Parser, ReadHexBlock) {
    EXPECT_EQ(HexBlock("{}"), "");
    EXPECT_EQ(HexBlock("{ \r\n }"), "");
    EXPECT_EQ(HexBlock("{0A 0B}"), "\x0A\x0B");
    EXPECT_EQ(HexBlock("{0a0B}"), "\x0A\x0B");
    EXPECT_EQ(HexBlock("{\r\n    00FF\r\n    7f}"), std::string("\x00\xFF\x7F", 3));
    for (auto [text, line] : std::vector<std::pair<std::string, int>>{
             {"{0A0}", 1}, {"{0G}", 1}, {"{0 A}", 1}, {"{\n0A\n", 3}, {"{0A,0B}", 1}, {"{", 1}}) {
        std::string failure;
        EXPECT_EQ(HexBlock(text, &failure), "failed") << text;
        EXPECT_EQ(failure, "Ung\xFCltiger Bin\xE4rwert in Zeile " + std::to_string(line)) << text;
    }
}

// A line break comes before every 32nd byte, 625 of them inside the block, so the line is 626
// after the block and 627 after "}\r\n"; chunks of 1, 4095 and 1 MiB bytes put the window edges at
// different places.
TEST(Parser, ReadHexBlockAcrossManyWindowsCountsLines) {
    // 20,000 bytes in lines of 32, as the renderer writes them, then a token after "}".
    std::string bytes, text = "{";
    for (int i = 0; i < 20000; ++i) {
        bytes += static_cast<char>(i * 7 + i / 256);
        if (i % 32 == 0)
            text += "\r\n    ";
        static const char digits[] = "0123456789ABCDEF";
        text += digits[static_cast<unsigned char>(bytes.back()) >> 4];
        text += digits[static_cast<unsigned char>(bytes.back()) & 15];
    }
    text += "}\r\nafter";
    for (std::int64_t chunk : {std::int64_t(1) << 20, std::int64_t(1), std::int64_t(4095)}) {
        TTrickleStream input(text, chunk);
        TParser parser(input);
        TMemoryStream out;
        parser.ReadHexBlock(out);
        EXPECT_EQ(out.View(), bytes);
        EXPECT_EQ(parser.LineNumber(), 1 + 625);
        EXPECT_EQ(parser.Advance(), TokenSymbol);
        EXPECT_EQ(parser.LineNumber(), 2 + 625);
    }
}

TEST(Parser, WindowEndsAtLineBoundary) {
    // A quoted token filling a line of n bytes before its line feed, then more lines.
    auto lineOf = [](int n) {
        return "'" + std::string(static_cast<std::size_t>(n - 2), 'x') + "'";
    };
    auto tail = "\nnext" + std::string(5000, '\n');
    // lineOf(n) is n bytes; 4094 plus its line feed scans into 2 tokens, while 4095 plus its line
    // feed fails, so a line with its line feed must fit in 4095 bytes.
    EXPECT_EQ(Scan(lineOf(4094) + tail).size(), 2u);
    EXPECT_EQ(FailureOfScan(lineOf(4095) + tail), "Zeile zu lang in Zeile 1");
    // Behind earlier lines, a 4000-byte line is read, a 5000-byte one fails on its line.
    std::string before, after;
    for (int i = 0; i < 1000; ++i) {
        before += "a\r\n";
        after += "\r\nc";
    }
    EXPECT_EQ(Scan(before + lineOf(4000) + after).size(), 2001u);
    EXPECT_EQ(FailureOfScan(before + lineOf(5000) + after), "Zeile zu lang in Zeile 1001");
    // A last line without a line feed may fill the window.
    EXPECT_EQ(Scan("a\n" + lineOf(4093)).size(), 2u);
    // Without a line feed 4095 bytes still fit and 4096 fail.
    EXPECT_EQ(Scan(lineOf(4095)).size(), 1u);
    EXPECT_EQ(FailureOfScan(lineOf(4096)), "Zeile zu lang in Zeile 1");
}

TEST(Parser, SameTokensWhateverTheInputDelivers) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "item" + std::to_string(i) + " = 'v''" + std::to_string(i) + "' $" +
                std::to_string(i) + (i % 3 ? "\r\n" : " ");
    TBytesStream whole(text);
    const TTokens expected = Scan(whole);
    // Each of the 3000 items gives a symbol, '=', a string and an integer, 12000 tokens, which
    // every delivery size must reproduce.
    EXPECT_EQ(expected.size(), 3000u * 4);
    for (std::int64_t chunk : {1, 7, 4096}) {
        TTrickleStream trickle(text, chunk);
        EXPECT_EQ(Scan(trickle), expected) << chunk;
    }
}

TEST(Parser, ReleaseLeavesInputAtCurrentToken) {
    // The input starts at position 3 of the stream; tokens lie in later windows too.
    std::string text = "xyz";
    // starts holds each token's offset, where the stream must stand after a release at that token.
    std::vector<std::int64_t> starts;
    for (int i = 0; i < 2000; ++i) {
        starts.push_back(static_cast<std::int64_t>(text.size()));
        text += "tok" + std::to_string(i) + (i % 5 ? " " : "\n");
    }
    for (std::size_t stop :
         {std::size_t(0), std::size_t(1), std::size_t(1500), std::size_t(2000)}) {
        TBytesStream input(text);
        input.SetPosition(3);
        {
            TParser parser(input);
            for (std::size_t i = 0; i < stop; ++i)
                parser.Advance();
        }
        // After all 2000 advances the current token is the end, so the stream stands at the end of
        // the text.
        const std::int64_t expected =
            stop < starts.size() ? starts[stop] : static_cast<std::int64_t>(text.size());
        EXPECT_EQ(input.Position(), expected) << stop;
    }
    // Also after a failure in a later window.
    std::string blankLines;
    for (int i = 0; i < 2500; ++i)
        blankLines += " \n";
    // 2500 " \n" lines fill 5000 bytes; "ok" starts at 5002 and the failing quote at 5005, where
    // the stream is left after the failed Advance.
    TBytesStream input(blankLines + "  ok 'open");
    EXPECT_THROW(
        {
            TParser parser(input);
            parser.Advance();
        },
        EParserError);
    EXPECT_EQ(input.Position(), 5005);
    // And when the very first token fails.
    for (std::string text : {"  'open"s, "   "s + std::string(5000, 'x')}) {
        TBytesStream first("ab" + text);
        first.SetPosition(2);
        EXPECT_THROW(TParser{first}, EParserError);
        // For "  'open" the stream stands at the quote, 2 + 2 = 4; for the overlong line of x
        // bytes it stays at 2, where the parser began.
        EXPECT_EQ(first.Position(), text[3] == 'x' ? 2 : 4);
    }
}

} // namespace tparser_test
