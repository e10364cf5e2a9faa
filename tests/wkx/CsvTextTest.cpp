#include "core/CsvText.h"
#include "base/Failures.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

namespace csv_text_test {

namespace {

std::string Field(std::string_view text, char separator, bool quote = false) {
    std::string out;
    AppendCsvField(out, text, separator, quote);
    return out;
}

TEST(CsvText, QuotesExactlyTheFieldsThatNeedIt) {
    struct {
        std::string text;
        char separator;
        std::string written;
    } cases[] = {
        {"Buch", ',', "Buch"},
        {"", ',', ""},
        {"a,b", ',', "\"a,b\""},
        {"a,b", ';', "a,b"},
        {"a;b", ';', "\"a;b\""},
        {"a;b", ',', "a;b"},
        {"a\tb", '\t', "\"a\tb\""},
        {"sagt \"ja\"", ',', "\"sagt \"\"ja\"\"\""},
        {"\"", ';', "\"\"\"\""},
        {"zwei\r\nZeilen", ',', "\"zwei\r\nZeilen\""},
        {"cr\r", ';', "\"cr\r\""},
        {"lf\n", ';', "\"lf\n\""},
        {"  Blanks  ", ',', "  Blanks  "},
        {"F\xC3\xBCr", ';', "F\xC3\xBCr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Field(c.text, c.separator), c.written) << c.text;
    EXPECT_EQ(Field("", ',', true), "\"\"");
}

std::vector<std::vector<std::string>> Texts(const std::vector<TCsvRecord>& records) {
    std::vector<std::vector<std::string>> texts;
    for (const TCsvRecord& record : records) {
        texts.emplace_back();
        for (const TCsvField& field : record)
            texts.back().push_back(field.Text);
    }
    return texts;
}

TEST(CsvText, ReadsRecordsWithTheirLines) {
    using TTexts = std::vector<std::vector<std::string>>;
    struct {
        const char* name;
        std::string text;
        char separator;
        TTexts records;
        std::vector<int> lines; // of each record's first field
    } cases[] = {
        {"CR LF", "a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"LF and no last line end", "a;b\nc;d", ';', {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"CR alone", "a\rb\r", ',', {{"a"}, {"b"}}, {1, 2}},
        {"empty lines are no records", "\r\na\n\n\nb\r\n\r\n", ',', {{"a"}, {"b"}}, {2, 5}},
        {"empty fields", ",,\r\n,", ',', {{"", "", ""}, {"", ""}}, {1, 2}},
        {"quoted separator, quote and line ends",
         "\"a,\"\"b\"\"\r\nc\",d\r\ne",
         ',',
         {{"a,\"b\"\r\nc", "d"}, {"e"}},
         {1, 3}},
        {"a quoted field over lines",
         "x\t\"1\n2\n3\"\ty\nz",
         '\t',
         {{"x", "1\n2\n3", "y"}, {"z"}},
         {1, 4}},
        {"a quote inside an unquoted field", "5\" Disk,b", ',', {{"5\" Disk", "b"}}, {1}},
        {"blanks are kept", " a , b ", ',', {{" a ", " b "}}, {1}},
        {"empty quoted field", "\"\",x", ',', {{"", "x"}}, {1}},
    };
    for (const auto& c : cases) {
        const std::vector<TCsvRecord> records = ReadCsvRecords(c.text, c.separator);
        EXPECT_EQ(Texts(records), c.records) << c.name;
        std::vector<int> lines;
        for (const TCsvRecord& record : records)
            lines.push_back(record[0].Line);
        EXPECT_EQ(lines, c.lines) << c.name;
        // The same from a stream that gives a byte or two at a time: pieces end anywhere,
        // also between CR and LF.
        for (std::int64_t piece : {1, 2}) {
            TTrickleStream stream(c.text, piece);
            TCsvReader reader(stream, c.separator);
            std::vector<TCsvRecord> read;
            TCsvRecord record;
            while (reader.Next(record))
                read.push_back(record);
            EXPECT_EQ(Texts(read), c.records) << c.name << piece;
            for (std::size_t i = 0; i < read.size() && i < records.size(); ++i)
                for (std::size_t k = 0; k < read[i].size() && k < records[i].size(); ++k) {
                    EXPECT_EQ(read[i][k].Line, records[i][k].Line) << c.name;
                    EXPECT_EQ(read[i][k].Quoted, records[i][k].Quoted) << c.name;
                }
        }
    }
    // From a stream, the first line decides the separator, after a byte-order mark.
    TTrickleStream stream("\xEF\xBB\xBF\"a,b\";c;d\r\n1;2;3\r\n", 1);
    TCsvReader reader(stream, std::nullopt);
    EXPECT_EQ(reader.Separator(), ';');
    TCsvRecord record;
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(Texts({record}), (TTexts{{"a,b", "c", "d"}}));
    // Each field knows whether it was quoted, and its own line.
    const std::vector<TCsvRecord> records = ReadCsvRecords("\"\",\"a\nb\",c", ',');
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0][0].Quoted);
    EXPECT_FALSE(records[0][2].Quoted);
    EXPECT_EQ(records[0][2].Line, 2);
}

// The records of a text read from a stream that gives `piece` bytes at a time.
std::vector<std::vector<std::string>> TextsInPieces(std::string_view text,
                                                    std::optional<char> separator,
                                                    std::int64_t piece, char* detected = nullptr) {
    TTrickleStream stream(text, piece);
    TCsvReader reader(stream, separator);
    if (detected)
        *detected = reader.Separator();
    std::vector<TCsvRecord> records;
    TCsvRecord record;
    while (reader.Next(record))
        records.push_back(record);
    return Texts(records);
}

// UTF-16 code units, each given as a number, in the byte order asked for.
std::string Utf16(std::initializer_list<char16_t> units, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST(CsvText, DecodesUtf16AfterItsByteOrderMark) {
    using TTexts = std::vector<std::vector<std::string>>;
    // "ä<TAB>€𝄞" LF "x" CR LF: a TAB-separated line with a surrogate pair, in both byte orders.
    const std::initializer_list<char16_t> text = {0xFEFF, 0xE4, '\t', 0x20AC, 0xD834,
                                                  0xDD1E, '\n', 'x',  '\r',   '\n'};
    const TTexts expected = {{"\xC3\xA4", "\xE2\x82\xAC\xF0\x9D\x84\x9E"}, {"x"}};
    for (bool bigEndian : {false, true})
        for (std::int64_t piece : {1, 3, 64}) {
            char separator = 0;
            EXPECT_EQ(TextsInPieces(Utf16(text, bigEndian), std::nullopt, piece, &separator),
                      expected)
                << bigEndian << piece;
            EXPECT_EQ(separator, '\t');
        }
    // A lone surrogate, high or low, and an odd last byte are U+FFFD; without a byte-order
    // mark, the bytes are taken as they stand.
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(TextsInPieces(Utf16({0xFEFF, 'a', 0xD834, 'b', 0xDD1E}, false), ',', 1),
              (TTexts{{"a" + replacement + "b" + replacement}}));
    EXPECT_EQ(TextsInPieces(Utf16({0xFEFF, 'a', 0xD834}, true), ',', 2),
              (TTexts{{"a" + replacement}}));
    EXPECT_EQ(TextsInPieces(Utf16({0xFEFF, 'a'}, false) + "b", ',', 1),
              (TTexts{{"a" + replacement}}));
    EXPECT_EQ(TextsInPieces(std::string("a\0b", 3), ',', 1), (TTexts{{std::string("a\0b", 3)}}));
    EXPECT_EQ(TextsInPieces("\xFF", ',', 1), (TTexts{{"\xFF"}}));
}

TEST(CsvText, AFirstLineSepGivesTheSeparator) {
    using TTexts = std::vector<std::vector<std::string>>;
    struct {
        const char* name;
        std::string text;
        std::optional<char> given;
        char separator;
        TTexts records;
    } cases[] = {
        {"semicolon", "sep=;\r\na,b;c\r\n", std::nullopt, ';', {{"a,b", "c"}}},
        {"after a byte-order mark, in capitals",
         "\xEF\xBB\xBFSEP=|\na,b|c",
         std::nullopt,
         '|',
         {{"a,b", "c"}}},
        {"written back by a spreadsheet as a row", "sep=;;;\na;b", std::nullopt, ';', {{"a", "b"}}},
        {"TAB", "sep=\t\na\tb,c\n", std::nullopt, '\t', {{"a", "b,c"}}},
        {"the separator given wins", "sep=;\na;b,c\n", ',', ',', {{"a;b", "c"}}},
        {"the same separator given", "sep=;\na;b,c\n", ';', ';', {{"a", "b,c"}}},
        {"only the line", "sep=,", std::nullopt, ',', {}},
        // Not a separator line: a record like any other.
        {"more after it", "sep=;x\n", std::nullopt, ';', {{"sep=", "x"}}},
        {"no separator", "sep=\na;b\n", std::nullopt, ',', {{"sep="}, {"a;b"}}},
        {"a quote", "sep=\"\n", ',', ',', {{"sep=\""}}},
        {"not in the first line", "a\nsep=;\n", std::nullopt, ',', {{"a"}, {"sep=;"}}},
    };
    for (const auto& c : cases)
        for (std::int64_t piece : {1, 100}) {
            char separator = 0;
            EXPECT_EQ(TextsInPieces(c.text, c.given, piece, &separator), c.records) << c.name;
            EXPECT_EQ(separator, c.separator) << c.name;
        }
    // The line counts: the first record after it is on line 2.
    TTrickleStream stream("sep=;\r\n\"a\nb\";c\r\nd", 1);
    TCsvReader reader(stream, std::nullopt);
    TCsvRecord record;
    std::vector<int> lines;
    while (reader.Next(record))
        lines.push_back(record[0].Line);
    EXPECT_EQ(lines, (std::vector<int>{2, 4}));
}

TEST(CsvText, MalformedTextFailsWithItsLine) {
    struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"a,b\r\nc,\"offen\r\nweiter\r\n", "Zeile 2: Anf\xFChrungszeichen nicht geschlossen"},
        {"\"", "Zeile 1: Anf\xFChrungszeichen nicht geschlossen"},
        {"a\n\"x\"y,z", "Zeile 2: Nach dem schlie\xDF"
                        "enden Anf\xFChrungszeichen fehlt das Trennzeichen"},
        {"\"a\nb\" c", "Zeile 2: Nach dem schlie\xDF"
                       "enden Anf\xFChrungszeichen fehlt das Trennzeichen"},
    };
    for (const auto& c : cases) {
        try {
            ReadCsvRecords(c.text, ',');
            ADD_FAILURE() << c.text;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.text;
        }
    }
}

TEST(CsvText, DetectsTheSeparatorOfTheFirstLine) {
    struct {
        std::string text;
        char separator;
    } cases[] = {
        {"Geschenk,Preis\n", ','},
        {"Geschenk;F\xFCr wen;Preis\na,b,c,d,e\n", ';'},
        {"Geschenk\tPreis", '\t'},
        {"\"a;b;c\",d\n", ','}, // inside quotes nothing counts
        {"\"zwei\nZeilen\";x;y\n,,,,,,", ';'},
        {"Geschenk\n", ','},
        {"a,b;c\n", ','}, // a tie goes to the comma
        {"", ','},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectCsvSeparator(c.text), c.separator) << c.text;
}

} // namespace

} // namespace csv_text_test
