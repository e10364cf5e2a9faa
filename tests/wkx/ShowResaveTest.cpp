/*
 * Runs the wkx program as a child process on gift-list files written to a temporary directory, and
 * checks its exit code, standard output and standard error. The show command prints one
 * tab-separated line per gift with control characters escaped, then the total label; resave loads
 * a file and writes it out again. Exit code 0 means success, 1 means a file failed to open, load
 * or total, and 2 means the arguments were wrong.
 */
#include "GiftListFiles.h"
#include "RunWkx.h"
#include "support/TempDir.h"

#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace show_resave_test {

namespace {

TEST(ShowResave, ShowPrintsTheGiftsAndTheTotal) {
    TTempDir dir;
    WriteFileBytes(dir / "Geschenke.wkx", GiftListFile(kWorkedExample));
    // With "," as the separator, prices print exactly as stored ("12,50"), while the total is
    // formatted from the summed number and comes out as "20,5".
    TWkxRun run = RunWkx({"show", "--decimal", ",", (dir / "Geschenke.wkx").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "Buch\tAnna\tJa\tBuchladen\t\t12,50\nSchal\tBen\tNein\tMarkt\trot\t8\n"
                       "= 20,5 DM\n");
    EXPECT_EQ(run.Err, "");
}

TEST(ShowResave, ShowEscapesTextsAndReportsAFailedTotal) {
    TTempDir dir;
    WriteFileBytes(dir / "g.wkx",
                   GiftListFile({{"a\tb\\c\x01\r\n", "F\xFCr", "Ja", "", "", "zwei"}}));
    // With "." as the separator, "zwei" cannot be read, yet every row still prints. Tab,
    // backslash, a control byte and CR LF come out as \t, \\, \x01, \r\n. The Win1252 name is
    // written as UTF-8, the label keeps its "= 0.00 DM" text, and the run exits with 1.
    TWkxRun run = RunWkx({"show", "--decimal", ".", (dir / "g.wkx").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "a\\tb\\\\c\\x01\\r\\n\tF\xC3\xBCr\tJa\t\t\tzwei\n= 0.00 DM\n");
    EXPECT_EQ(run.Err, "wkx: 'zwei' ist kein g\xC3\xBCltiger Gleitkommawert.\n");

    // A file that does not load: what the list then holds, the designed label, the failure.
    WriteFileBytes(dir / "bad.wkx", "object ListView1: TListView\r\n  Foo = 1\r\nend\r\n");
    // Without --decimal. Loading stops at the unknown property Foo, so the list stays empty and
    // only the label's designed text is printed.
    run = RunWkx({"show", (dir / "bad.wkx").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "= 0.00 DM\n");
    EXPECT_EQ(run.Err, "wkx: " +
                           Win1252ToUtf8("Fehler beim Lesen von ListView1.Foo: Eigenschaft "
                                         "existiert nicht") +
                           ".\n");
}

TEST(ShowResave, ShowOfAMissingFileFails) {
    TTempDir dir;
    const std::string path = (dir / "fehlt.wkx").string();
    TWkxRun run = RunWkx({"show", path});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "wkx: Datei " + path +
                           " kann nicht ge\xC3\xB6"
                           "ffnet werden.\n");
    // A missing file argument and a separator longer than one character are both usage errors (2),
    // not load failures (1).
    EXPECT_EQ(RunWkx({"show"}).ExitCode, 2);
    EXPECT_EQ(RunWkx({"show", "--decimal", ",,", path}).ExitCode, 2);
}

TEST(ShowResave, ResaveWritesTheFileBackByteForByte) {
    TTempDir dir;
    const std::string file = GiftListFile(kWorkedExample);
    WriteFileBytes(dir / "g.wkx", file);
    // The output must match the input byte for byte, not just load to the same list.
    TWkxRun run = RunWkx({"resave", (dir / "g.wkx").string(), (dir / "out.wkx").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ReadFileBytes(dir / "out.wkx"), file);
    // In place, and a hand-edited file is normalised.
    WriteFileBytes(dir / "edit.wkx", "object LISTVIEW1: TListView\r\n  rowselect = true\r\n  "
                                     "Left = 8\r\nend\r\n");
    // Input and output are the same path. The differently cased object and property names and the
    // property order must come back as exactly the file written for an empty list.
    EXPECT_EQ(RunWkx({"resave", (dir / "edit.wkx").string(), (dir / "edit.wkx").string()}).ExitCode,
              0);
    EXPECT_EQ(ReadFileBytes(dir / "edit.wkx"), GiftListFile({}));
}

TEST(ShowResave, ResaveOfAFileThatDoesNotLoadWritesNothing) {
    TTempDir dir;
    WriteFileBytes(dir / "bad.wkx", "object ListView1: TListView\r\n  Left = 'x'\r\nend\r\n");
    TWkxRun run = RunWkx({"resave", (dir / "bad.wkx").string(), (dir / "out.wkx").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("ListView1.Left"), std::string::npos);
    // A failed load must not leave even an empty output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wkx"));
}

} // namespace

} // namespace show_resave_test
