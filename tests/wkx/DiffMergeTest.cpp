// wkx diff and wkx merge over gift list files: a table of command lines run in-process, what
// they print and write and their exit codes, and one run of the built program.
#include "GiftListFiles.h"
#include "RunWkx.h"
#include "support/TempDir.h"

#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "components/TGift.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace diffmerge_test {

namespace {

const TGift kBook{"Buch", "Anna", "Ja", "Buchladen", "", "12,50"};
const TGift kScarf{"Schal", "Ben", "Nein", "Markt", "rot", "8"};
const TGift kCandle{"Kerze", "Oma", "Nein", "Markt", "", "3"};
const TGift kClock{"Uhr", "Opa", "Nein", "Online", "", "99"};

TGift With(TGift gift, TGiftField field, std::string text) {
    gift.Field(field) = std::move(text);
    return gift;
}

// The designed list with the gifts and the first column's width, as the program writes it.
std::string ListFile(const std::vector<TGift>& gifts, int firstWidth = 130) {
    TForm1Tree form;
    for (const TGift& gift : gifts)
        AppendGift(form.ListView1, gift);
    form.ListView1.Column(0).SetWidth(firstWidth);
    TMemoryStream text;
    SaveRecordAsText(form.ListView1, text);
    return std::string(text.View());
}

struct TFileCase {
    const char* Name;
    std::vector<std::string> Arguments; // file names are in the folder; "-" is standard input
    std::string Input;                  // standard input
    int ExitCode;
    std::string Out;          // Windows-1252; null: not checked
    std::string Err;          // Windows-1252, with the folder's path written as "DIR/"
    std::string Written = {}; // what out.wkx holds afterwards, when it is written
};

} // namespace

TEST(DiffMerge, CommandLines) {
    TTempDir dir;
    const std::string base = ListFile({kBook, kScarf, kCandle});
    const std::string bookDearer =
        ListFile({With(kBook, TGiftField::Price, "15"), kScarf, kCandle});
    const std::string bookCheaper =
        ListFile({With(kBook, TGiftField::Price, "9"), kScarf, kCandle});
    const std::string theirs = ListFile({kBook, With(kScarf, TGiftField::Info, "blau"), kClock});
    const std::pair<const char*, std::string> files[] = {
        {"base.wkx", base},
        {"dearer.wkx", bookDearer},
        {"cheaper.wkx", bookCheaper},
        {"theirs.wkx", theirs},
        {"wide.wkx", ListFile({kBook, kScarf, kCandle}, 200)},
        {"bad.wkx", "kein Text einer Liste"},
    };
    const std::string clean = ListFile(
        {With(kBook, TGiftField::Price, "15"), With(kScarf, TGiftField::Info, "blau"), kClock});

    const TFileCase cases[] = {
        {"the same list", {"diff", "base.wkx", "base.wkx"}, "", 0, "", ""},
        {"a changed price",
         {"diff", "base.wkx", "dearer.wkx"},
         "",
         1,
         "~ 1\tBuch\tPreis: 12,50 -> 15\n",
         ""},
        {"changed, removed and added",
         {"diff", "base.wkx", "theirs.wkx"},
         "",
         1,
         "~ 2\tSchal\tInfo: rot -> blau\n- 3\tKerze\tOma\tNein\tMarkt\t\t3\n"
         "+ 3\tUhr\tOpa\tNein\tOnline\t\t99\n",
         ""},
        {"a column width",
         {"diff", "wide.wkx", "base.wkx"},
         "",
         1,
         "~ Spalte 1: Breite 200 -> 130\n",
         ""},
        {"from standard input",
         {"diff", "-", "dearer.wkx"},
         base,
         1,
         "~ 1\tBuch\tPreis: 12,50 -> 15\n",
         ""},
        {"a file that is no list",
         {"diff", "base.wkx", "bad.wkx"},
         "",
         1,
         "",
         "wkx: DIR/bad.wkx: OBJECT erwartet in Zeile 1.\n"},
        {"a missing file",
         {"diff", "fehlt.wkx", "base.wkx"},
         "",
         1,
         "",
         "wkx: Datei DIR/fehlt.wkx kann nicht ge\xF6"
         "ffnet werden.\n"},
        {"one file",
         {"diff", "base.wkx"},
         "",
         2,
         "",
         "wkx: B fehlt\nAufruf: wkx diff A B\n        wkx diff --help\n"},
        {"standard input twice",
         {"merge", "-", "-"},
         base,
         2,
         "",
         "wkx: nur eine der Eingabedateien kann die Standardeingabe sein\n"
         "Aufruf: wkx merge [--base BASE] [--ours] OURS THEIRS [OUT]\n        wkx merge --help\n"},
        {"--ours without a base",
         {"merge", "--ours", "dearer.wkx", "theirs.wkx"},
         "",
         2,
         "",
         "wkx: --ours gilt nur mit --base\n"
         "Aufruf: wkx merge [--base BASE] [--ours] OURS THEIRS [OUT]\n        wkx merge --help\n"},
        {"a clean merge",
         {"merge", "--base", "base.wkx", "dearer.wkx", "theirs.wkx", "out.wkx"},
         "",
         0,
         "",
         "",
         clean},
        {"a conflict: theirs in the list",
         {"merge", "--base", "base.wkx", "dearer.wkx", "cheaper.wkx", "out.wkx"},
         "",
         1,
         "",
         "wkx: Konflikt: Geschenk 1 \"Buch\" ist in DIR/dearer.wkx und in DIR/cheaper.wkx "
         "verschieden ge\xE4ndert\n",
         bookCheaper},
        {"a conflict: ours preferred",
         {"merge", "--ours", "--base", "base.wkx", "dearer.wkx", "cheaper.wkx", "out.wkx"},
         "",
         1,
         "",
         "wkx: Konflikt: Geschenk 1 \"Buch\" ist in DIR/dearer.wkx und in DIR/cheaper.wkx "
         "verschieden ge\xE4ndert\n",
         bookDearer},
        {"changed here, removed there",
         {"merge", "--base", "base.wkx", "theirs.wkx", "-", "out.wkx"},
         ListFile({kBook, kCandle}),
         1,
         "",
         "wkx: Konflikt: Geschenk 2 \"Schal\" ist in DIR/theirs.wkx ge\xE4ndert und in "
         "Standardeingabe entfernt\n",
         ListFile({kBook, kClock})},
        {"a union without a base",
         {"merge", "dearer.wkx", "theirs.wkx", "out.wkx"},
         "",
         0,
         "",
         "",
         ListFile({With(kBook, TGiftField::Price, "15"), kScarf, kCandle, kBook,
                   With(kScarf, TGiftField::Info, "blau"), kClock})},
        {"a base that is no list",
         {"merge", "--base", "bad.wkx", "dearer.wkx", "theirs.wkx", "out.wkx"},
         "",
         1,
         "",
         "wkx: DIR/bad.wkx: OBJECT erwartet in Zeile 1.\n"},
    };
    for (const TFileCase& c : cases) {
        for (const auto& [name, text] : files)
            WriteFileBytes(dir / name, text);
        std::filesystem::remove(dir / "out.wkx");
        std::vector<std::string> arguments;
        for (const std::string& argument : c.Arguments)
            arguments.push_back(argument.ends_with(".wkx") ? (dir / argument).string() : argument);
        const TWkxRun run = RunWkx(arguments, c.Input);
        std::string err = Win1252ToUtf8(c.Err);
        for (std::size_t at; (at = err.find("DIR/")) != std::string::npos;)
            err.replace(at, 4, dir.Path().string() + "/");
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name;
        EXPECT_EQ(run.Out, Win1252ToUtf8(c.Out)) << c.Name;
        EXPECT_EQ(run.Err, err) << c.Name;
        if (!c.Written.empty())
            EXPECT_EQ(ReadFileBytes(dir / "out.wkx"), c.Written) << c.Name;
        else
            EXPECT_FALSE(std::filesystem::exists(dir / "out.wkx")) << c.Name;
    }
}

TEST(DiffMerge, MergingIntoOursKeepsItAsBackup) {
    TTempDir dir;
    const std::string ours = ListFile({kBook, kClock});
    WriteFileBytes(dir / "base.wkx", ListFile({kBook}));
    WriteFileBytes(dir / "ours.wkx", ours);
    WriteFileBytes(dir / "theirs.wkx", ListFile({kScarf, kBook}));
    const TWkxRun run =
        RunWkx({"merge", "--base", (dir / "base.wkx").string(), (dir / "ours.wkx").string(),
                (dir / "theirs.wkx").string(), (dir / "ours.wkx").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "wkx: Die Eingabedatei bleibt als Sicherungskopie " +
                           (dir / "ours.wkx.bak").string() + " erhalten\n");
    EXPECT_EQ(ReadFileBytes(dir / "ours.wkx"), ListFile({kScarf, kBook, kClock}));
    EXPECT_EQ(ReadFileBytes(dir / "ours.wkx.bak"), ours);
}

TEST(DiffMerge, TheProgramTellsConflictsInUtf8) {
    TTempDir dir;
    WriteFileBytes(dir / "base.wkx", ListFile({kBook, kScarf}));
    WriteFileBytes(dir / "ours.wkx", ListFile({kBook}));
    WriteFileBytes(dir / "theirs.wkx",
                   ListFile({kBook, With(kScarf, TGiftField::ForWhom, "J\xFCrgen")}));
    const TWkxRun run =
        RunWkxProgram({"merge", "--base", (dir / "base.wkx").string(), (dir / "ours.wkx").string(),
                       (dir / "theirs.wkx").string(), (dir / "out.wkx").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "wkx: Konflikt: Geschenk 2 \"Schal\" ist in " + (dir / "ours.wkx").string() +
                           " entfernt und in " + (dir / "theirs.wkx").string() +
                           " ge\xC3\xA4ndert\n");
    const TWkxRun diff =
        RunWkxProgram({"diff", (dir / "ours.wkx").string(), (dir / "out.wkx").string()});
    EXPECT_EQ(diff.ExitCode, 1);
    EXPECT_EQ(diff.Out, "+ 2\tSchal\tJ\xC3\xBCrgen\tNein\tMarkt\trot\t8\n");
}

} // namespace diffmerge_test
