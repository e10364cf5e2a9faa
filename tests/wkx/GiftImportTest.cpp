#include "GiftListFiles.h"
#include "RunWkx.h"

#include "base/Failures.h"
#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "core/GiftExport.h"
#include "core/GiftImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

const std::string kHeader = "Geschenk;F\xFCr wen;Schon besorgt;Zu besorgen wo;Info;Preis\r\n";

TEST(GiftImport, ReadsEachEncoding) {
    const std::string win1252 = kHeader + "B\xFC"
                                          "cher;\xC4nne;Ja;Caf\xE9;\x80 5;12,50\r\n";
    const std::vector<TGift> expected = {{"B\xFC"
                                          "cher",
                                          "\xC4nne", "Ja", "Caf\xE9", "\x80 5", "12,50"}};
    EXPECT_EQ(ImportGifts(win1252, std::nullopt), expected);
    EXPECT_EQ(ImportGifts(Win1252ToUtf8(win1252), std::nullopt), expected);
    EXPECT_EQ(ImportGifts("\xEF\xBB\xBF" + Win1252ToUtf8(win1252), std::nullopt), expected);
    // One byte that is no UTF-8 makes the whole file Windows-1252.
    EXPECT_EQ(ImportGifts("Geschenk\n\xC3\xBC\n\xFC\n", std::nullopt),
              (std::vector<TGift>{{.Name = "\xC3\xBC", .Bought = "Nein"},
                                  {.Name = "\xFC", .Bought = "Nein"}}));
}

TEST(GiftImport, FindsColumnsByTheirHeader) {
    struct {
        std::string header;
        TGiftField field;
    } aliases[] = {
        {"Geschenk", TGiftField::Name},  {"NAME", TGiftField::Name},
        {" gift ", TGiftField::Name},    {"f\xFCr WEN", TGiftField::ForWhom},
        {"Person", TGiftField::ForWhom}, {"Schon besorgt", TGiftField::Bought},
        {"gekauft", TGiftField::Bought}, {"Zu besorgen wo", TGiftField::Where},
        {"Laden", TGiftField::Where},    {"info", TGiftField::Info},
        {"Notiz", TGiftField::Info},     {"PREIS", TGiftField::Price},
    };
    for (const auto& a : aliases) {
        const std::vector<TGift> gifts =
            ImportGifts(Win1252ToUtf8("Anderes," + a.header + "\nx,Wert\n"), std::nullopt);
        ASSERT_EQ(gifts.size(), 1u) << a.header;
        TGift expected{.Bought = "Nein"};
        expected.Field(a.field) = "Wert";
        EXPECT_EQ(gifts[0], expected) << a.header;
    }
    // The columns in another order; a missing column and a missing cell give empty texts
    // ("Nein" for bought); a second column of a field and unknown ones are ignored.
    EXPECT_EQ(
        ImportGifts("Preis;Laden;Name;Preis;Egal\n3;Markt;Tee;4;x\n9\n", std::nullopt),
        (std::vector<TGift>{{"Tee", "", "Nein", "Markt", "", "3"}, {"", "", "Nein", "", "", "9"}}));
}

TEST(GiftImport, BoughtIsWrittenJaOrNein) {
    struct {
        std::string cell;
        std::string bought;
    } cases[] = {
        {"Ja", "Ja"},
        {"ja", "Ja"},
        {" JA ", "Ja"},
        {"true", "Ja"},
        {"TRUE", "Ja"},
        {"1", "Ja"},
        {"x", "Ja"},
        {"X", "Ja"},
        {"Nein", "Nein"},
        {"nein", "Nein"},
        {"False", "Nein"},
        {"0", "Nein"},
        {"", "Nein"},
        {"  ", "Nein"},
        {"\"\"", ""},
        {"\"x\"", "Ja"},
        {"vielleicht", "vielleicht"},
        {"Ja!", "Ja!"},
    };
    for (const auto& c : cases) {
        const std::vector<TGift> gifts =
            ImportGifts("Geschenk,Gekauft\r\nBuch," + c.cell + "\r\n", ',');
        ASSERT_EQ(gifts.size(), 1u) << c.cell;
        EXPECT_EQ(gifts[0].Bought, c.bought) << c.cell;
    }
}

TEST(GiftImport, FailuresNameTheLine) {
    const std::string longText(256, 'a');
    struct {
        const char* name;
        std::string csv;
        std::string message;
    } cases[] = {
        {"a character Windows-1252 cannot hold",
         "Geschenk,Info\n\"zwei\nZeilen\",ok\nBuch,\xE2\x98\x83\n",
         "Zeile 4: Zeichen U+2603 ist in Windows-1252 nicht darstellbar (Spalte Info)"},
        {"beyond the basic plane", "Name\n\xF0\x9F\x8E\x81\n",
         "Zeile 2: Zeichen U+1F381 ist in Windows-1252 nicht darstellbar (Spalte Name)"},
        {"too long", "Geschenk;Notiz\n" + std::string(255, 'b') + ";\n;" + longText + "\n",
         "Zeile 3: Text l\xE4nger als 255 Zeichen (Spalte Notiz)"},
        {"too long in Windows-1252", "Geschenk\n\xFC" + longText.substr(1) + "\n",
         "Zeile 2: Text l\xE4nger als 255 Zeichen (Spalte Geschenk)"},
        {"an unclosed quote", "Geschenk\nBuch\n\"Schal\nrot\n",
         "Zeile 3: Anf\xFChrungszeichen nicht geschlossen"},
        {"no header", "\r\n\r\n", "Zeile 1: Kopfzeile fehlt"},
        {"no known column", "\nA,B\n1,2\n", "Zeile 2: Keine Spalte der Kopfzeile ist bekannt"},
    };
    for (const auto& c : cases) {
        try {
            ImportGifts(c.csv, std::nullopt);
            ADD_FAILURE() << c.name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
    }
    // A character Windows-1252 cannot hold in a column that is not read is no failure.
    EXPECT_EQ(ImportGifts("Geschenk,Anderes\nBuch,\xE2\x98\x83\n", std::nullopt).size(), 1u);
}

TEST(GiftImport, TheCommandWritesTheProgramsFileOrNothing) {
    TTempDir dir;
    WriteFileBytes(dir / "g.csv", Win1252ToUtf8(kHeader + "Buch;Anna;Ja;Buchladen;;12,50\r\n"
                                                          "Schal;Ben;nein;Markt;rot;8\r\n"));
    TWkxRun run = RunWkx({"import", (dir / "g.csv").string(), (dir / "g.wkx").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ReadFileBytes(dir / "g.wkx"), GiftListFile(kWorkedExample));

    // Appended to a list whose columns were changed: they stay, with their widths.
    TForm1Tree form;
    form.ListView1.Column(0).SetWidth(77);
    form.ListView1.Column(5).SetCaption("Betrag");
    AppendGift(form.ListView1, {"Alt", "Cleo", "Nein", "", "", "1"});
    TMemoryStream text;
    SaveRecordAsText(form.ListView1, text);
    WriteFileBytes(dir / "alt.wkx", std::string(text.View()));
    run = RunWkx({"import", "--separator", ";", "--into", (dir / "alt.wkx").string(),
                  (dir / "g.csv").string(), (dir / "alt.wkx").string()});
    EXPECT_EQ(run.ExitCode, 0);
    for (const TGift& gift : kWorkedExample)
        AppendGift(form.ListView1, gift);
    TMemoryStream expected;
    SaveRecordAsText(form.ListView1, expected);
    EXPECT_EQ(ReadFileBytes(dir / "alt.wkx"), expected.View());

    // Failures leave OUT as it was.
    WriteFileBytes(dir / "bad.csv", "Geschenk\r\nBuch\r\n\"offen\r\n");
    run = RunWkx({"import", (dir / "bad.csv").string(), (dir / "g.wkx").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "wkx: Zeile 3: Anf\xC3\xBChrungszeichen nicht geschlossen.\n");
    EXPECT_EQ(ReadFileBytes(dir / "g.wkx"), GiftListFile(kWorkedExample));
    WriteFileBytes(dir / "bad.wkx", "object ListView1: TListView\r\n  Left = 'x'\r\nend\r\n");
    run = RunWkx({"import", "--into", (dir / "bad.wkx").string(), (dir / "g.csv").string(),
                  (dir / "g.wkx").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(ReadFileBytes(dir / "g.wkx"), GiftListFile(kWorkedExample));

    for (std::vector<std::string> usage :
         {std::vector<std::string>{"import", (dir / "g.csv").string()},
          {"import", "--separator", "ab", "a", "b"},
          {"import", "--into", "a", "b"}})
        EXPECT_EQ(RunWkx(usage).ExitCode, 2);
}

// Export, then import, of a list with every byte in its texts, empty and 255-byte texts:
// wkx show gives the same lines for both files.
TEST(GiftImport, ExportThenImportGivesTheSameList) {
    std::mt19937 random(2024);
    const auto text = [&](int maxLength) {
        std::string bytes(std::uniform_int_distribution<int>(0, maxLength)(random), ' ');
        for (char& c : bytes)
            c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        return bytes;
    };
    std::vector<TGift> gifts = {{"", "", "", "", "", ""},
                                {std::string(255, '\xFC'), "\"", "Nein", ";", ",", "\r\n"}};
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    gifts.push_back({every.substr(0, 128), every.substr(128), "Ja", "\t", "\r", "\n"});
    for (int i = 0; i < 60; ++i) {
        const char* bought[] = {"Ja", "Nein", ""};
        gifts.push_back({text(255), text(20), bought[i % 3], text(255), text(40), text(8)});
    }
    TTempDir dir;
    WriteFileBytes(dir / "g.wkx", GiftListFile(gifts));
    const TWkxRun original = RunWkx({"show", (dir / "g.wkx").string()});
    ASSERT_EQ(original.Out.empty(), false);
    for (const char* separator : {",", ";", "tab"}) {
        ASSERT_EQ(RunWkx({"export", "--separator", separator, (dir / "g.wkx").string(),
                          (dir / "g.csv").string()})
                      .ExitCode,
                  0);
        const TWkxRun imported =
            RunWkx({"import", (dir / "g.csv").string(), (dir / "back.wkx").string()});
        ASSERT_EQ(imported.ExitCode, 0) << imported.Err;
        EXPECT_EQ(RunWkx({"show", (dir / "back.wkx").string()}).Out, original.Out) << separator;
        EXPECT_EQ(ReadFileBytes(dir / "back.wkx"), ReadFileBytes(dir / "g.wkx")) << separator;
    }
}

} // namespace
