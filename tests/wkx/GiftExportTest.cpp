#include "GiftListFiles.h"
#include "RunWkx.h"

#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "core/GiftExport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gift_export_test {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string Csv(const std::vector<TGift>& gifts, char separator) {
    TForm1Tree form;
    for (const TGift& gift : gifts)
        AppendGift(form.ListView1, gift);
    return ExportCsv(form.ListView1, separator, ',');
}

std::string Json(const std::vector<TGift>& gifts, char separator = ',') {
    TForm1Tree form;
    for (const TGift& gift : gifts)
        AppendGift(form.ListView1, gift);
    return ExportJson(form.ListView1, separator);
}

TEST(GiftExport, CsvWithBothSeparators) {
    EXPECT_EQ(Csv(kWorkedExample, ','),
              std::string(kBom) +
                  "Geschenk,F\xC3\xBCr wen,Schon besorgt,Zu besorgen wo,Info,Preis\r\n"
                  "Buch,Anna,Ja,Buchladen,,\"12,50\"\r\n"
                  "Schal,Ben,Nein,Markt,rot,8\r\n");
    EXPECT_EQ(Csv(kWorkedExample, ';'),
              std::string(kBom) +
                  "Geschenk;F\xC3\xBCr wen;Schon besorgt;Zu besorgen wo;Info;Preis\r\n"
                  "Buch;Anna;Ja;Buchladen;;12,50\r\n"
                  "Schal;Ben;Nein;Markt;rot;8\r\n");
    // Every character that needs quotes, umlauts in UTF-8, and an empty "Schon besorgt" in
    // quotes, which the import keeps empty.
    EXPECT_EQ(
        Csv({{"a;b", "\"x\"", "", "zwei\r\nZeilen", "\xC4rger\x80", "cr\r"}}, ';'),
        std::string(kBom) +
            "Geschenk;F\xC3\xBCr wen;Schon besorgt;Zu besorgen wo;Info;Preis\r\n"
            "\"a;b\";\"\"\"x\"\"\";\"\";\"zwei\r\nZeilen\";\xC3\x84rger\xE2\x82\xAC;\"cr\r\"\r\n");
    EXPECT_EQ(Csv({}, '\t'),
              std::string(kBom) +
                  "Geschenk\tF\xC3\xBCr wen\tSchon besorgt\tZu besorgen wo\tInfo\tPreis\r\n");
}

TEST(GiftExport, CsvGuardsWhatASpreadsheetWouldTakeForAFormula) {
    const struct {
        std::string text;
        std::string cell;
    } cases[] = {
        {"=1+1", "'=1+1"},     {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+49 30", "'+49 30"}, {"-", "'-"},
        {"@a", "'@a"},         {"\tb", "'\tb"},
        {"\rb", "\"'\rb\""},   {"'=x", "''=x"},
        {"''-x", "'''-x"},     {"'s Buch", "'s Buch"},
        {"a=b", "a=b"},        {" =x", " =x"},
        {"\n=x", "\"\n=x\""},  {"", ""},
    };
    for (const auto& c : cases) {
        const std::string csv = Csv({{c.text, c.text, "Ja", c.text, c.text, c.text}}, ';');
        const std::string line = csv.substr(csv.find("\r\n") + 2);
        EXPECT_EQ(line,
                  c.cell + ";" + c.cell + ";Ja;" + c.cell + ";" + c.cell + ";" + c.cell + "\r\n")
            << c.text;
    }
    // A price that reads as a number with the decimal separator needs no guard.
    const struct {
        std::string price;
        std::string cell;
    } prices[] = {{"-5", "-5"},      {"-5,5", "-5,5"},  {"+5", "+5"},
                  {"-5.5", "'-5.5"}, {"-1+2", "'-1+2"}, {"=5", "'=5"}};
    for (const auto& p : prices) {
        const std::string csv = Csv({{"Buch", "Anna", "Ja", "", "", p.price}}, ';');
        EXPECT_EQ(csv.substr(csv.find("\r\n") + 2), "Buch;Anna;Ja;;;" + p.cell + "\r\n") << p.price;
    }
}

TEST(GiftExport, TheHeaderIsTheListsCaptionWhereTheImportKnowsIt) {
    TForm1Tree form;
    form.ListView1.Column(1).SetCaption("PERSON");       // an alias of the same field: kept
    form.ListView1.Column(3).SetCaption("Empf\xE4nger"); // names no field: the designed caption
    form.ListView1.Column(4).SetCaption("Preis");        // another field's name
    AppendGift(form.ListView1, kWorkedExample[1]);
    EXPECT_EQ(ExportCsv(form.ListView1, ',', ','),
              std::string(kBom) + "Geschenk,PERSON,Schon besorgt,Zu besorgen wo,Info,Preis\r\n"
                                  "Schal,Ben,Nein,Markt,rot,8\r\n");
    // Fewer columns than fields: the designed captions stand in.
    form.ListView1.ClearColumns();
    form.ListView1.AddColumn().SetCaption("Name");
    EXPECT_EQ(ExportCsv(form.ListView1, ',', ',').substr(kBom.size(), 20),
              "Name,F\xC3\xBCr wen,Schon ");
}

TEST(GiftExport, JsonEscapesAndReadsTheAmountAsTheTotalDoes) {
    EXPECT_EQ(Json({}), "[]\n");
    EXPECT_EQ(Json(kWorkedExample),
              "[\n"
              "{\"geschenk\": \"Buch\", \"fuerWen\": \"Anna\", \"besorgt\": true, \"wo\": "
              "\"Buchladen\", \"info\": \"\", \"preis\": \"12,50\", \"betrag\": 12.5},\n"
              "{\"geschenk\": \"Schal\", \"fuerWen\": \"Ben\", \"besorgt\": false, \"wo\": "
              "\"Markt\", \"info\": \"rot\", \"preis\": \"8\", \"betrag\": 8}\n"
              "]\n");
    struct {
        std::string text;
        std::string json;
    } strings[] = {
        {"\"Zitat\" \\ Pfad", "\"\\\"Zitat\\\" \\\\ Pfad\""},
        {"\t\r\n\b\f", "\"\\t\\r\\n\\b\\f\""},
        {std::string("\x00\x01\x1F", 3), "\"\\u0000\\u0001\\u001f\""},
        {"\xC4\xD6\xDC\xE4\xF6\xFC\xDF \x80 \x81 \x7F",
         "\"\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xE2\x82\xAC \xC2\x81 \x7F\""},
    };
    for (const auto& s : strings) {
        const std::string json = Json({{.Info = s.text, .Price = "1"}});
        EXPECT_NE(json.find("\"info\": " + s.json + ","), std::string::npos) << json;
    }
    struct {
        std::string price;
        char separator;
        std::string amount;
    } amounts[] = {
        {"12,50", ',', "12.5"},
        {"12.50", '.', "12.5"},
        {"12.50", ',', "null"},
        {"", ',', "null"},
        {"  -7,25 ", ',', "-7.25"},
        {"0,1", ',', "0.1"},
        {"1,23456789012345678", ',', "1.23456789012346"},
        {"1E400", ',', "1E400"}, // beyond double, within the total's range
        {"1E5000", ',', "null"},
        {"0,00005", ',', "5E-5"},
        {",", ',', "0"},
    };
    for (const auto& a : amounts) {
        const std::string json = Json({{.Price = a.price}}, a.separator);
        EXPECT_NE(json.find("\"betrag\": " + a.amount + "}"), std::string::npos) << a.price << json;
    }
}

TEST(GiftExport, TheCommandWritesTheFileOrNothing) {
    TTempDir dir;
    WriteFileBytes(dir / "g.wkx", GiftListFile(kWorkedExample));
    const std::string file = (dir / "g.wkx").string();
    TWkxRun run = RunWkx({"export", "--separator", ";", file});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, Csv(kWorkedExample, ';'));
    EXPECT_EQ(
        RunWkx({"export", "--format", "csv", "--separator", "tab", file, (dir / "g.tsv").string()})
            .ExitCode,
        0);
    EXPECT_EQ(ReadFileBytes(dir / "g.tsv"), Csv(kWorkedExample, '\t'));
    run = RunWkx({"export", "--format", "json", "--decimal", ".", file});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, Json(kWorkedExample, '.'));

    // A file that does not load: nothing is written.
    WriteFileBytes(dir / "bad.wkx", "object ListView1: TListView\r\n  Left = 'x'\r\nend\r\n");
    run = RunWkx({"export", (dir / "bad.wkx").string(), (dir / "out.csv").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));

    for (std::vector<std::string> usage : {std::vector<std::string>{"export"},
                                           {"export", "--format", "xml", file},
                                           {"export", "--format", "json", "--separator", ";", file},
                                           {"export", "--separator", ";;", file},
                                           {"export", "--separator", "\"", file},
                                           {"export", file, "a", "b"}})
        EXPECT_EQ(RunWkx(usage).ExitCode, 2);
}

} // namespace

} // namespace gift_export_test
