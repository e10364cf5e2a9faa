// The workbook is read back the way a spreadsheet reads it (tests/wkx/xlsx_cells.py: the
// zip, the sheets' XML and the shared strings, with the "_xHHHH_" escapes decoded).
#include "GiftListFiles.h"
#include "RunWkx.h"

#include "base/Win1252.h"
#include "core/CsvText.h"
#include "core/GiftImport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

namespace xlsx_export_test {

namespace {

using nlohmann::json;

// The cells of the workbook file, as JSON.
json ReadWorkbook(const std::filesystem::path& file) {
    const std::filesystem::path out = file.string() + ".json";
    const std::string command = "python3 '" WK_SOURCE_DIR "/tests/wkx/xlsx_cells.py' '" +
                                file.string() + "' > '" + out.string() + "'";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    return json::parse(ReadFileBytes(out));
}

// A text cell as the gift list holds the text: in the text format, or a blank cell for an
// empty text.
void ExpectTextCell(const json& cell, std::string_view win1252, const std::string& where) {
    if (win1252.empty()) {
        EXPECT_TRUE(cell.is_null() || cell["value"] == "") << where;
        return;
    }
    ASSERT_TRUE(cell.is_object()) << where;
    EXPECT_EQ(cell["type"], "text") << where;
    EXPECT_EQ(cell["value"], Win1252ToUtf8(win1252)) << where;
    EXPECT_EQ(cell["textFormat"], true) << where;
}

json Cell(const json& row, std::size_t k) {
    return k < row.size() ? row[k] : json();
}

// The rows hold exactly these cells: a string as a text cell, a number as a number cell.
void ExpectCells(const json& rows, const std::vector<std::vector<json>>& expected) {
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r)
        for (std::size_t k = 0; k < expected[r].size(); ++k) {
            const json cell = Cell(rows[r], k);
            ASSERT_TRUE(cell.is_object()) << r << k;
            EXPECT_EQ(cell["type"], expected[r][k].is_string() ? "text" : "number") << r << k;
            EXPECT_EQ(cell["value"], expected[r][k]) << r << k;
        }
}

TEST(XlsxExport, EveryTextIsATextCellAndThePriceAlsoANumber) {
    std::string every;
    for (int b = 1; b < 256; ++b)
        every += static_cast<char>(b);
    const std::vector<TGift> gifts = {
        {"=1+1", "Anna", "Ja", "=HYPERLINK(\"http://x\";\"x\")", "=A1", "12,50"},
        {"007", "anna ", "Nein", "1/2", "12.3.", "5%"},
        {"_x0041_ und _x005F_", "Ben", "Ja", "a\r\nb\rc", std::string("nul\0byte", 8), "-3"},
        {"  Blanks  ", "Ben", "", "", "", "1E400"},
        {every.substr(0, 128), every.substr(128), "vielleicht", "'=x", "@a", "zwei"},
    };
    TTempDir dir;
    WriteFileBytes(dir / "g.wkx", GiftListFile(gifts));
    const TWkxRun run = RunWkx({"export", "--format", "xlsx", "--decimal", ",",
                                (dir / "g.wkx").string(), (dir / "g.xlsx").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The price beyond a double, and the summary that fails, each said on standard error.
    EXPECT_EQ(run.Err, "wkx: Geschenk 4 \"  Blanks  \": Preis \"1E400\" ist als Zahl (double) "
                       "nicht darstellbar; Betrag bleibt leer\n"
                       "wkx: Blatt \xC3\x9C"
                       "bersicht ohne Zahlen: Preis von Geschenk 2 \"007\": '5%' ist kein "
                       "g\xC3\xBCltiger Gleitkommawert\n");
    const json book = ReadWorkbook(dir / "g.xlsx");
    ASSERT_TRUE(book.is_object());
    ASSERT_EQ(book["sheets"].size(), 2u);

    const json& sheet = book["sheets"][0];
    EXPECT_EQ(sheet["name"], "Geschenke");
    EXPECT_EQ(sheet["frozenRows"], 1);
    const json& rows = sheet["rows"];
    ASSERT_EQ(rows.size(), gifts.size() + 1);
    const char* header[] = {"Geschenk", "F\xFCr wen", "Schon besorgt", "Zu besorgen wo",
                            "Info",     "Preis",      "Betrag"};
    for (std::size_t k = 0; k < 7; ++k) {
        ExpectTextCell(Cell(rows[0], k), header[k], "header");
        const double width = sheet["widths"].value(std::to_string(k), 0.0);
        EXPECT_GE(width, 6) << k;
        EXPECT_LE(width, 61) << k; // the library adds its padding
    }
    EXPECT_GE(sheet["widths"].value("0", 0.0), 29); // "_x0041_ und _x005F_" and more
    const json amounts[] = {12.5, nullptr, -3.0, nullptr, nullptr};
    for (std::size_t i = 0; i < gifts.size(); ++i) {
        for (TGiftField field : kGiftFields)
            ExpectTextCell(
                Cell(rows[i + 1], static_cast<std::size_t>(field)), gifts[i].Field(field),
                "gift " + std::to_string(i) + " field " + std::to_string(static_cast<int>(field)));
        const json amount = Cell(rows[i + 1], 6);
        if (amounts[i].is_null()) {
            EXPECT_TRUE(amount.is_null()) << i;
        } else {
            ASSERT_TRUE(amount.is_object()) << i;
            EXPECT_EQ(amount["type"], "number") << i;
            EXPECT_EQ(amount["value"], amounts[i]) << i;
        }
    }

    // The summary by person, as wkx summary computes it, fails on the price "5%": the
    // sheet says so.
    const json& summary = book["sheets"][1];
    EXPECT_EQ(summary["name"], "\xC3\x9C"
                               "bersicht");
    ASSERT_EQ(summary["rows"].size(), 2u);
    ExpectTextCell(Cell(summary["rows"][0], 0), "F\xFCr wen", "summary header");
    const json message = Cell(summary["rows"][1], 0);
    ASSERT_TRUE(message.is_object());
    EXPECT_NE(message["value"].get<std::string>().find("'5%'"), std::string::npos) << message;
}

TEST(XlsxExport, TheSummarySheetHoldsNumbers) {
    TTempDir dir;
    WriteFileBytes(dir / "g.wkx", GiftListFile({{"Buch", "Anna", "Ja", "", "", "12,50"},
                                                {"Schal", "Ben", "Nein", "", "", "8"},
                                                {"Heft", "anna", "Nein", "", "", "0,25"}}));
    const TWkxRun run =
        RunWkx({"export", "--format", "xlsx", "--decimal", ",", (dir / "g.wkx").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    WriteFileBytes(dir / "out.xlsx", run.Out);
    const json book = ReadWorkbook(dir / "out.xlsx");
    ASSERT_TRUE(book.is_object());
    const json& summary = book["sheets"][1];
    EXPECT_EQ(summary["frozenRows"], 1);
    ExpectCells(summary["rows"],
                {
                    {"F\xC3\xBCr wen", "Geschenke", "Besorgt", "Offen", "Summe", "Noch offen"},
                    {"Anna", 2.0, 1.0, 1.0, 12.75, 0.25},
                    {"Ben", 1.0, 0.0, 1.0, 8.0, 8.0},
                    {"=", 3.0, 1.0, 2.0, 20.75, 8.25},
                });

    // Usage: the workbook has no separator.
    EXPECT_EQ(RunWkx({"export", "--format", "xlsx", "--separator", ";", (dir / "g.wkx").string()})
                  .ExitCode,
              2);
}

// A price beyond a double has no number under "Betrag"; a sum beyond it stands in the
// summary as wkx summary writes it, as a text. Each is said on standard error.
TEST(XlsxExport, NumbersBeyondADoubleAreNoNumbers) {
    TTempDir dir;
    WriteFileBytes(dir / "g.wkx", GiftListFile({{"Stern", "Anna", "vielleicht", "", "", "1E400"},
                                                {"Buch", "Ben", "Ja", "", "", "2,5"}}));
    const TWkxRun run = RunWkx({"export", "--format", "xlsx", "--decimal", ",",
                                (dir / "g.wkx").string(), (dir / "g.xlsx").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err,
              "wkx: Geschenk 1 \"Stern\": Preis \"1E400\" ist als Zahl (double) nicht darstellbar; "
              "Betrag bleibt leer\n"
              "wkx: Blatt \xC3\x9C"
              "bersicht, Zeile \"Anna\": Summe 1E400 ist als Zahl (double) nicht darstellbar und "
              "steht als Text\n"
              "wkx: Blatt \xC3\x9C"
              "bersicht, Zeile \"Anna\": Noch offen 1E400 ist als Zahl (double) nicht darstellbar "
              "und steht als Text\n"
              "wkx: Blatt \xC3\x9C"
              "bersicht, Zeile \"=\": Summe 1E400 ist als Zahl (double) nicht darstellbar und "
              "steht als Text\n"
              "wkx: Blatt \xC3\x9C"
              "bersicht, Zeile \"=\": Noch offen 1E400 ist als Zahl (double) nicht darstellbar "
              "und steht als Text\n");
    const json book = ReadWorkbook(dir / "g.xlsx");
    ASSERT_TRUE(book.is_object());
    const json& gifts = book["sheets"][0]["rows"];
    ASSERT_EQ(gifts.size(), 3u);
    ExpectTextCell(Cell(gifts[1], 2), "vielleicht", "bought");
    ExpectTextCell(Cell(gifts[1], 5), "1E400", "price");
    EXPECT_TRUE(Cell(gifts[1], 6).is_null());
    EXPECT_EQ(Cell(gifts[2], 6)["value"], 2.5);
    ExpectCells(book["sheets"][1]["rows"],
                {
                    {"F\xC3\xBCr wen", "Geschenke", "Besorgt", "Offen", "Summe", "Noch offen"},
                    {"Anna", 1.0, 0.0, 1.0, "1E400", "1E400"},
                    {"Ben", 1.0, 1.0, 0.0, 2.5, 0.0},
                    {"=", 2.0, 1.0, 1.0, "1E400", "1E400"},
                });
}

// The workbook saved as CSV by a spreadsheet (its cells as they stand, numbers with a
// point) and imported: every text comes back as it was, apostrophes included, and the
// "Betrag" column agrees with the prices.
TEST(XlsxExport, ASpreadsheetsCsvOfTheWorkbookImportsExactly) {
    const std::vector<TGift> gifts = {
        {"'=schon", "''+zwei", "Ja", "'s Eck", "'", "12,50"},
        {"=1+1", "Ben", "vielleicht", "'-", "@a", "0,1"},
        {"Heft", "Cleo", "", "", "", "zwei"},
    };
    TTempDir dir;
    WriteFileBytes(dir / "g.wkx", GiftListFile(gifts));
    ASSERT_EQ(RunWkx({"export", "--format", "xlsx", "--decimal", ",", (dir / "g.wkx").string(),
                      (dir / "g.xlsx").string()})
                  .ExitCode,
              0);
    const json book = ReadWorkbook(dir / "g.xlsx");
    ASSERT_TRUE(book.is_object());
    std::string csv;
    for (const json& row : book["sheets"][0]["rows"]) {
        for (std::size_t k = 0; k < 7; ++k) {
            const json cell = Cell(row, k);
            if (k > 0)
                csv += ';';
            if (cell.is_object())
                AppendCsvField(csv,
                               cell["type"] == "text" ? cell["value"].get<std::string>()
                                                      : cell["value"].dump(),
                               ';');
        }
        csv += "\r\n";
    }
    const TImportResult result = ImportGifts(csv, {std::nullopt, ','});
    std::vector<TGift> expected = gifts;
    expected[2].Bought = "Nein"; // an empty cell, as a spreadsheet writes it
    EXPECT_EQ(result.Gifts, expected);
    EXPECT_EQ(
        result.Warnings,
        (std::vector<std::string>{
            "Zeile 3: \"vielleicht\" in Spalte \"Schon besorgt\" ist weder ja noch nein und "
            "bleibt so",
            "Zeile 4: Preis \"zwei\" ist keine Zahl; die Summe im Programm scheitert daran"}));
}

} // namespace

} // namespace xlsx_export_test
