#include "support/TempDir.h"

#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "persist/RecordText.h"
#include "persist/TMemoryStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct TShowRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs the built wkx with the arguments, capturing both output streams.
TShowRun Wkx(std::vector<std::string> arguments) {
    TTempDir io;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (io / "out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (io / "err").c_str(), O_WRONLY | O_CREAT, 0600);
    std::string program = WK_BINARY_DIR "/bin/wkx";
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    TShowRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.Out = ReadFileBytes(io / "out");
    run.Err = ReadFileBytes(io / "err");
    return run;
}

// The gift list file the program writes for the given gifts.
std::string GiftListFile(const std::vector<std::vector<std::string>>& gifts) {
    TForm1Tree form;
    for (const auto& gift : gifts) {
        int index = form.ListView1.AppendItem();
        form.ListView1.SetCaption(index, gift[0]);
        for (std::size_t k = 1; k < gift.size(); ++k)
            form.ListView1.AddSubItem(index, gift[k]);
    }
    TMemoryStream text;
    SaveRecordAsText(form.ListView1, text);
    return std::string(text.View());
}

const std::vector<std::vector<std::string>> kWorkedExample = {
    {"Buch", "Anna", "Ja", "Buchladen", "", "12,50"},
    {"Schal", "Ben", "Nein", "Markt", "rot", "8"}};

TEST(ShowResave, ShowPrintsTheGiftsAndTheTotal) {
    TTempDir dir;
    WriteFileBytes(dir / "Geschenke.wkx", GiftListFile(kWorkedExample));
    TShowRun run = Wkx({"show", "--decimal", ",", (dir / "Geschenke.wkx").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "Buch\tAnna\tJa\tBuchladen\t\t12,50\nSchal\tBen\tNein\tMarkt\trot\t8\n"
                       "= 20,5 DM\n");
    EXPECT_EQ(run.Err, "");
}

TEST(ShowResave, ShowEscapesTextsAndReportsAFailedTotal) {
    TTempDir dir;
    WriteFileBytes(dir / "g.wkx",
                   GiftListFile({{"a\tb\\c\x01\r\n", "F\xFCr", "Ja", "", "", "zwei"}}));
    TShowRun run = Wkx({"show", "--decimal", ".", (dir / "g.wkx").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "a\\tb\\\\c\\x01\\r\\n\tF\xC3\xBCr\tJa\t\t\tzwei\n= 0.00 DM\n");
    EXPECT_EQ(run.Err, "wkx: 'zwei' ist kein g\xC3\xBCltiger Gleitkommawert.\n");

    // A file that does not load: what the list then holds, the designed label, the failure.
    WriteFileBytes(dir / "bad.wkx", "object ListView1: TListView\r\n  Foo = 1\r\nend\r\n");
    run = Wkx({"show", (dir / "bad.wkx").string()});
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
    TShowRun run = Wkx({"show", path});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "wkx: Datei " + path +
                           " kann nicht ge\xC3\xB6"
                           "ffnet werden.\n");
    EXPECT_EQ(Wkx({"show"}).ExitCode, 2);
    EXPECT_EQ(Wkx({"show", "--decimal", ",,", path}).ExitCode, 2);
}

TEST(ShowResave, ResaveWritesTheFileBackByteForByte) {
    TTempDir dir;
    const std::string file = GiftListFile(kWorkedExample);
    WriteFileBytes(dir / "g.wkx", file);
    TShowRun run = Wkx({"resave", (dir / "g.wkx").string(), (dir / "out.wkx").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ReadFileBytes(dir / "out.wkx"), file);
    // In place, and a hand-edited file is normalised.
    WriteFileBytes(dir / "edit.wkx", "object LISTVIEW1: TListView\r\n  rowselect = true\r\n  "
                                     "Left = 8\r\nend\r\n");
    EXPECT_EQ(Wkx({"resave", (dir / "edit.wkx").string(), (dir / "edit.wkx").string()}).ExitCode,
              0);
    EXPECT_EQ(ReadFileBytes(dir / "edit.wkx"), GiftListFile({}));
}

TEST(ShowResave, ResaveOfAFileThatDoesNotLoadWritesNothing) {
    TTempDir dir;
    WriteFileBytes(dir / "bad.wkx", "object ListView1: TListView\r\n  Left = 'x'\r\nend\r\n");
    TShowRun run = Wkx({"resave", (dir / "bad.wkx").string(), (dir / "out.wkx").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("ListView1.Left"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wkx"));
}

} // namespace
