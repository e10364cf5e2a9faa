/*
 * Checks loading and saving the gift list file in a temporary folder that stands in for the
 * executable's folder. A load reports whether a file was found and throws on a file it cannot open
 * or parse. A save replaces the file and refuses files it may not or cannot replace. Before
 * replacing, a save keeps the old file as a numbered .bak when it was not read whole, has unread
 * text after its end, or has changed since this copy last read or wrote it. The remembered state
 * (kind, whether loaded, size, checksum) is read back through State, and kept paths through
 * TakeKeptFiles. Permission cases run in a forked child that drops root.
 */
#include "persist/file/GiftListFile.h"

#include "base/Crc32c.h"
#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "support/DesignedListText.h"
#include "support/HeldLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gift_list_file_test {

namespace fs = std::filesystem;

namespace {

// A gift list file in a temporary folder, as if the executable lived there.
struct TFixture {
    TTempDir dir;
    // Members are built in declaration order, so dir must come before folder, which reads its
    // path.
    std::string folder = dir.Path().string() + "/";
    // The lambda reads folder on every call, so reassigning folder later changes where this file
    // is looked for.
    TGiftListFile file{[this] { return folder; }};
    fs::path path = dir / "Geschenke.wkx";
    TForm1Tree tree;

    // Builds the expected text of an open or create error from a template and this fixture's path.
    std::string Message(std::string_view format) const {
        return FormatMessage(format, path.string());
    }
};

// Runs the body in a child process and gives its exit code. With asOrdinaryUser the child
// becomes the user "nobody" when the tests run as root: root may write any file, so
// permissions only show as an ordinary user.
int RunInChild(const std::function<int()>& body, bool asOrdinaryUser) {
    pid_t pid = fork();
    if (pid == 0) {
        if (asOrdinaryUser && geteuid() == 0) {
            // Supplementary groups and the group id are dropped first, because once the user id is
            // no longer root the process may not change them.
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(90);
        }
        int code = 91;
        try {
            code = body();
        } catch (...) {
            code = 92;
        }
        // _exit keeps the child from returning into the test, where it would go on running gtest
        // and the fixture destructors in a second process.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, for example SIGXFSZ when the limit is exceeded without the signal
    // ignored, gives 93.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 93;
}

} // namespace

TEST(GiftListFile, FirstStartWithoutFileThenCloseCreatesIt) {
    TFixture f;
    EXPECT_FALSE(f.file.LoadGiftList(f.tree.ListView1));
    EXPECT_EQ(f.file.DataDir(), f.folder);
    EXPECT_EQ(f.tree.ListView1.ItemCount(), 0);
    EXPECT_EQ(f.tree.Label1Caption(), "= 0.00 DM");
    f.file.SaveGiftList(f.tree.ListView1);
    EXPECT_EQ(ReadFileBytes(f.path), kEmptyListText);
    // A newly created file is writable by its owner, so the next save can replace it.
    EXPECT_EQ(fs::status(f.path).permissions() & fs::perms::owner_write, fs::perms::owner_write);
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.Path()), fs::directory_iterator()), 1);
}

TEST(GiftListFile, GiftsSurviveAndTheTextComesBackByteForByte) {
    TFixture f;
    AppendGift(f.tree.ListView1, {"Buch", "Anna", "Ja", "Buchladen", "", "12,50"});
    AppendGift(f.tree.ListView1, {"Schal", "Ben", "Nein", "Markt", "rot", "8"});
    f.file.SaveGiftList(f.tree.ListView1);
    const std::string written = ReadFileBytes(f.path);
    // The exact size pins the written format, so any change to how gifts are written shows up here
    // first.
    EXPECT_EQ(written.size(), 836u);

    TFixture g;
    g.folder = f.folder;
    // Only g's tree is used; this second file object reads f's folder, as another start of the
    // program would.
    TGiftListFile second([&] { return f.folder; });
    ASSERT_TRUE(second.LoadGiftList(g.tree.ListView1));
    ASSERT_EQ(g.tree.ListView1.ItemCount(), 2);
    EXPECT_EQ(g.tree.ListView1.Item(1).Caption, "Schal");
    EXPECT_EQ(GiftField(g.tree.ListView1, 1, TGiftField::Info), "rot");
    second.SaveGiftList(g.tree.ListView1);
    EXPECT_EQ(ReadFileBytes(f.path), written);
    // The file was read whole and is unchanged since, so the save keeps no backup.
    EXPECT_FALSE(fs::exists(f.dir / "Geschenke.wkx.bak"));
}

TEST(GiftListFile, AnEmptyListIsWrittenAndReadBack) {
    TFixture f;
    WriteFileBytes(f.path, kEmptyListText);
    ASSERT_TRUE(f.file.LoadGiftList(f.tree.ListView1));
    f.tree.UpdateTotal();
    EXPECT_EQ(f.tree.Label1Caption(), "= 0 DM");
}

TEST(GiftListFile, ZeroByteFileFailsWithTheParsersMessage) {
    TFixture f;
    WriteFileBytes(f.path, "");
    try {
        f.file.LoadGiftList(f.tree.ListView1);
        FAIL() << "no failure";
    } catch (const EParserError& e) {
        // Even an empty file goes through the parser and fails there with its line number, rather
        // than counting as no file.
        EXPECT_EQ(e.Message(), "OBJECT erwartet in Zeile 1");
    }
    EXPECT_EQ(f.tree.ListView1.ItemCount(), 0);
    // A failed load leaves the designed columns in place and adds no items.
    EXPECT_EQ(f.tree.ListView1.ColumnCount(), 6);
    EXPECT_EQ(f.tree.Label1Caption(), "= 0.00 DM");
}

TEST(GiftListFile, AFileThatFailedToLoadIsKeptAtTheNextSave) {
    TFixture f;
    const std::string broken = "object ListView1: TListView\r\n  Left = \r\n";
    WriteFileBytes(f.path, broken);
    EXPECT_THROW(f.file.LoadGiftList(f.tree.ListView1), EParserError);
    WriteFileBytes(f.dir / "Geschenke.wkx.bak", "older");
    f.file.SaveGiftList(f.tree.ListView1);
    EXPECT_EQ(ReadFileBytes(f.dir / "Geschenke.wkx.bak"), "older");
    // A file that failed to load is kept under the next free backup name; .bak is taken, so it
    // becomes .bak2.
    EXPECT_EQ(ReadFileBytes(f.dir / "Geschenke.wkx.bak2"), broken);
    EXPECT_EQ(ReadFileBytes(f.path), kEmptyListText);
    // Only the first save keeps a copy.
    f.file.SaveGiftList(f.tree.ListView1);
    // The second save finds the file this copy wrote itself and keeps nothing.
    EXPECT_FALSE(fs::exists(f.dir / "Geschenke.wkx.bak3"));
}

TEST(GiftListFile, TextAfterTheFinalEndIsIgnoredButKept) {
    TFixture f;
    const std::string text = kEmptyListText + "object Rest: TRest\r\nend\r\n";
    WriteFileBytes(f.path, text);
    ASSERT_TRUE(f.file.LoadGiftList(f.tree.ListView1));
    f.file.SaveGiftList(f.tree.ListView1);
    // An object after the list's final end is not loaded, but because it would be lost, the save
    // keeps the file first.
    EXPECT_EQ(ReadFileBytes(f.dir / "Geschenke.wkx.bak"), text);
    EXPECT_EQ(ReadFileBytes(f.path), kEmptyListText);
}

TEST(GiftListFile, TrailingBlanksAreNotUnreadText) {
    TFixture f;
    WriteFileBytes(f.path, kEmptyListText + "\r\n  \r\n");
    ASSERT_TRUE(f.file.LoadGiftList(f.tree.ListView1));
    f.file.SaveGiftList(f.tree.ListView1);
    // Only blanks and line breaks follow the end, so nothing is lost and no backup is made.
    EXPECT_FALSE(fs::exists(f.dir / "Geschenke.wkx.bak"));
}

TEST(GiftListFile, AFolderNamedLikeTheFileIsAbsentAndCannotBeReplaced) {
    TFixture f;
    fs::create_directory(f.path);
    // A directory at the file's path loads as no file, yet every save fails and leaves the
    // directory in place.
    EXPECT_FALSE(f.file.LoadGiftList(f.tree.ListView1));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            f.file.SaveGiftList(f.tree.ListView1);
            FAIL() << "no failure";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), f.Message(Msg::FCreateError));
        }
    }
    EXPECT_TRUE(fs::is_directory(f.path));
}

TEST(GiftListFile, AFileHeldByAnotherCopyCannotBeOpened) {
    TFixture f;
    WriteFileBytes(f.path, kEmptyListText);
    int other = open(f.path.c_str(), O_RDONLY);
    // flock locks belong to an open file description, so this separate descriptor conflicts with
    // the component even inside the same process.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    try {
        f.file.LoadGiftList(f.tree.ListView1);
        FAIL() << "no failure";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), f.Message(Msg::FOpenError));
    }
    // The save refuses too, so a file locked by another copy is never replaced.
    EXPECT_THROW(f.file.SaveGiftList(f.tree.ListView1), EFCreateError);
    close(other);
    EXPECT_EQ(ReadFileBytes(f.path), kEmptyListText);
}

TEST(GiftListFile, AFifoIsRefusedInsteadOfHangingTheStart) {
    TFixture f;
    ASSERT_EQ(mkfifo(f.path.c_str(), 0644), 0);
    // Opening a FIFO for reading would block until a writer appears, so the load refuses it with
    // an open error.
    EXPECT_THROW(f.file.LoadGiftList(f.tree.ListView1), EFOpenError);
    EXPECT_THROW(f.file.SaveGiftList(f.tree.ListView1), EFCreateError);
}

TEST(GiftListFile, ASymbolicLinkStaysALinkToTheNewText) {
    TFixture f;
    fs::create_directory(f.dir / "real");
    WriteFileBytes(f.dir / "real" / "list.wkx", kEmptyListText);
    // The relative target is resolved from the link's own folder.
    fs::create_symlink("real/list.wkx", f.path);
    ASSERT_TRUE(f.file.LoadGiftList(f.tree.ListView1));
    AppendGift(f.tree.ListView1, {"Buch", "Anna", "Ja", "", "", "1"});
    f.file.SaveGiftList(f.tree.ListView1);
    EXPECT_TRUE(fs::is_symlink(f.path));
    // The save writes through to the target, so the link itself is left as it was.
    EXPECT_NE(ReadFileBytes(f.dir / "real" / "list.wkx").find("Items.Data"), std::string::npos);
}

TEST(GiftListFile, TheOldFilesPermissionsAreKept) {
    TFixture f;
    WriteFileBytes(f.path, kEmptyListText);
    fs::permissions(f.path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(f.file.LoadGiftList(f.tree.ListView1));
    f.file.SaveGiftList(f.tree.ListView1);
    // The replacement takes the old file's mode rather than a default one.
    EXPECT_EQ(fs::status(f.path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(GiftListFile, AFailureWhileWritingLeavesTheOldFileWhole) {
    TFixture f;
    AppendGift(f.tree.ListView1, {"Buch", "Anna", "Ja", "", "", "1"});
    f.file.SaveGiftList(f.tree.ListView1);
    const std::string before = ReadFileBytes(f.path);
    for (int i = 0; i < 2000; ++i)
        AppendGift(f.tree.ListView1, {"Geschenk", "Jemand", "Nein", "Laden", "Info", "1"});
    // A file size limit makes the writes fail part-way, as a full disk would.
    int code = RunInChild(
        [&] {
            // With SIGXFSZ ignored, a write past the limit fails with an error the save can
            // report, instead of killing the process.
            signal(SIGXFSZ, SIG_IGN);
            // 4096 bytes is far below what 2000 gifts take, so the writes fail part-way through.
            rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                f.file.SaveGiftList(f.tree.ListView1);
            } catch (const EWriteError& e) {
                return e.Message() == Msg::WriteError ? 0 : 2;
            }
            // Reaching this line means the save did not fail, which the parent counts as an error.
            return 1;
        },
        false);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileBytes(f.path), before);
    // Only the file remains, so the temporary file of the failed save was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.Path()), fs::directory_iterator()), 1);
}

// The permission cases run as an ordinary user in a folder that user can reach.
TEST(GiftListFile, AReadOnlyFileLoadsButEveryCloseFails) {
    TFixture f;
    // The folder is opened to everyone so the child, possibly running as nobody, can enter it.
    fs::permissions(f.dir.Path(), fs::perms::all);
    WriteFileBytes(f.path, kEmptyListText);
    // The folder stays writable, so the file could be replaced by a rename; the save must still
    // refuse a file the user may not write.
    fs::permissions(f.path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    int code = RunInChild(
        [&] {
            TForm1Tree tree;
            TGiftListFile file([&] { return f.folder; });
            if (!file.LoadGiftList(tree.ListView1))
                return 1;
            for (int attempt = 0; attempt < 2; ++attempt) {
                try {
                    file.SaveGiftList(tree.ListView1);
                    return 2;
                } catch (const EFCreateError& e) {
                    if (e.Message() != f.Message(Msg::FCreateError))
                        return 3;
                }
            }
            return 0;
        },
        true);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileBytes(f.path), kEmptyListText);
}

TEST(GiftListFile, AFolderWithoutWriteAccessFailsAtEveryClose) {
    TFixture f;
    // Read and search access without write: the child sees the folder but cannot create anything
    // in it.
    fs::permissions(f.dir.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    int code = RunInChild(
        [&] {
            TForm1Tree tree;
            TGiftListFile file([&] { return f.folder; });
            if (file.LoadGiftList(tree.ListView1))
                return 1;
            try {
                file.SaveGiftList(tree.ListView1);
                return 2;
            } catch (const EFCreateError& e) {
                return e.Message() == f.Message(Msg::FCreateError) ? 0 : 3;
            }
        },
        true);
    // Write access is restored so the temporary folder can be removed at the end of the test.
    fs::permissions(f.dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(f.path));
}

// From the moment the file is found at start until it has been read completely, it is
// "present but unread": every failure of the load leaves it so, and the first save keeps it.
TEST(GiftListFile, AFileHeldByAnotherProcessAtStartIsKeptAtTheFirstSave) {
    TFixture f;
    AppendGift(f.tree.ListView1, {"Buch", "Anna", "Ja", "", "", "1"});
    // A throwaway file object writes the original file with one gift.
    TGiftListFile([&] { return f.folder; }).SaveGiftList(f.tree.ListView1);
    const std::string original = ReadFileBytes(f.path);

    TForm1Tree tree;
    TGiftListFile file([&] { return f.folder; });
    {
        // The lock lasts only for this scope; while it is held, both the load and the save are
        // refused.
        THeldLock other(f.path);
        EXPECT_THROW(file.LoadGiftList(tree.ListView1), EFOpenError);
        EXPECT_EQ(tree.ListView1.ItemCount(), 0);
        EXPECT_THROW(file.SaveGiftList(tree.ListView1), EFCreateError);
    }
    // After the lock is released the first save keeps the unread original, although the list in
    // memory is empty.
    file.SaveGiftList(tree.ListView1);
    EXPECT_EQ(ReadFileBytes(f.dir / "Geschenke.wkx.bak"), original);
    EXPECT_EQ(ReadFileBytes(f.path), kEmptyListText);
    file.SaveGiftList(tree.ListView1);
    // The file now holds what this copy wrote, so a second save keeps nothing.
    EXPECT_FALSE(fs::exists(f.dir / "Geschenke.wkx.bak2"));
}

TEST(GiftListFile, AFileTheUserMayNotReadIsNeverReplacedUnkept) {
    TFixture f;
    fs::permissions(f.dir.Path(), fs::perms::all);
    WriteFileBytes(f.path, kEmptyListText);
    fs::permissions(f.path, fs::perms::none);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(f.path.c_str(), 65534, 65534), 0);
    }
    int code = RunInChild(
        [&] {
            TForm1Tree tree;
            TGiftListFile file([&] { return f.folder; });
            try {
                file.LoadGiftList(tree.ListView1);
                return 1;
            } catch (const EFOpenError& e) {
                if (e.Message() != f.Message(Msg::FOpenError))
                    return 2;
            }
            // Not readable, so not to be rewritten either: the close fails and the file stays.
            try {
                file.SaveGiftList(tree.ListView1);
                return 3;
            } catch (const EFCreateError&) {
            }
            // Once the user has mended the permissions, the close keeps the unread file.
            if (chmod(f.path.c_str(), 0600) != 0)
                return 4;
            AppendGift(tree.ListView1, {"Neu", "Ben", "Nein", "", "", "2"});
            file.SaveGiftList(tree.ListView1);
            return 0;
        },
        true);
    EXPECT_EQ(code, 0);
    // The first successful save keeps the file it never read before writing the new list.
    EXPECT_EQ(ReadFileBytes(f.dir / "Geschenke.wkx.bak"), kEmptyListText);
    EXPECT_NE(ReadFileBytes(f.path).find("Items.Data"), std::string::npos);
}

// The file as last read or written is remembered; when the file found at save is another
// one, it is kept before it is replaced.
TEST(GiftListFile, AFileChangedSinceItWasReadOrWrittenIsKept) {
    const struct {
        const char* name;
        bool presentAtStart;
        std::function<void(const fs::path&)> change;
    } cases[] = {
        {"another copy saved", true,
         [](const fs::path& path) {
             TForm1Tree other;
             TGiftListFile copy([&] { return path.parent_path().string() + "/"; });
             copy.LoadGiftList(other.ListView1);
             AppendGift(other.ListView1, {"Fremd", "Ben", "Nein", "", "", "3"});
             copy.SaveGiftList(other.ListView1);
         }},
        {"edited in place", true,
         [](const fs::path& path) { WriteFileBytes(path, ReadFileBytes(path) + "\r\n"); }},
        {"only touched", true,
         [](const fs::path& path) {
             // Only the modification time changes, to a fixed value, while access time and content
             // stay; the remembered state therefore covers more than the bytes.
             const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 1}};
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
        {"appeared where there was none", false,
         [](const fs::path& path) { WriteFileBytes(path, "von Hand"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFixture f;
        if (c.presentAtStart)
            WriteFileBytes(f.path, kEmptyListText);
        // The load returns true only when a file was there to read.
        EXPECT_EQ(f.file.LoadGiftList(f.tree.ListView1), c.presentAtStart);
        AppendGift(f.tree.ListView1, {"Buch", "Anna", "Ja", "", "", "1"});
        c.change(f.path);
        const std::string changed = ReadFileBytes(f.path);
        f.file.SaveGiftList(f.tree.ListView1);
        // Whatever was found at save time, even identical bytes with a new time, is kept before it
        // is replaced.
        EXPECT_EQ(ReadFileBytes(f.dir / "Geschenke.wkx.bak"), changed);
        const std::string ours = ReadFileBytes(f.path);
        // What this copy wrote differs from what it found.
        EXPECT_NE(ours, changed);
        EXPECT_NE(ours.find("Items.Data"), std::string::npos);
        // What this copy wrote itself is not kept again.
        f.file.SaveGiftList(f.tree.ListView1);
        // This copy's own text is recognised at the next save and not kept again.
        EXPECT_FALSE(fs::exists(f.dir / "Geschenke.wkx.bak2"));
        EXPECT_EQ(ReadFileBytes(f.path), ours);
    }
}

TEST(GiftListFile, TemporaryFilesNoRunningCopyHoldsAreRemoved) {
    TFixture f;
    // Only names of the form Geschenke.wkx.tmp- followed by a suffix are this file's temporary
    // files. tmpX lacks the dash, and the last name belongs to another file.
    const std::vector<std::string> names = {"Geschenke.wkx.tmp-Ab12Cd", "Geschenke.wkx.tmp-Ef34Gh",
                                            "Geschenke.wkx.tmpX", "Andere.wkx.tmp-Ij56Kl"};
    for (const std::string& name : names)
        WriteFileBytes(f.dir / name, "halb geschrieben");
    // A held lock marks a temporary file as in use by a running copy, so it is left alone.
    THeldLock running(f.dir / "Geschenke.wkx.tmp-Ef34Gh");
    EXPECT_FALSE(f.file.LoadGiftList(f.tree.ListView1));
    f.file.SaveGiftList(f.tree.ListView1);
    // Only the unheld temporary file of this list is gone by the end of the save.
    EXPECT_FALSE(fs::exists(f.dir / names[0]));
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_TRUE(fs::exists(f.dir / names[i])) << names[i];
    EXPECT_EQ(ReadFileBytes(f.path), kEmptyListText);
}

TEST(GiftListFile, BackupNumbersHaveNoUpperLimit) {
    TFixture f;
    WriteFileBytes(f.path, "kaputt");
    WriteFileBytes(f.dir / "Geschenke.wkx.bak", "");
    for (int n = 2; n <= 1000; ++n)
        WriteFileBytes(f.dir / ("Geschenke.wkx.bak" + std::to_string(n)), "");
    EXPECT_THROW(f.file.LoadGiftList(f.tree.ListView1), EParserError);
    f.file.SaveGiftList(f.tree.ListView1);
    // With .bak and .bak2 through .bak1000 taken, the next free number, 1001, is used.
    EXPECT_EQ(ReadFileBytes(f.dir / "Geschenke.wkx.bak1001"), "kaputt");
    EXPECT_EQ(ReadFileBytes(f.path), kEmptyListText);
}

// ---- the text the file was read as and written as ----

TEST(GiftListFileStateTest, TheLoadNamesTheTextItRead) {
    TFixture f;
    TForm1Tree& tree = f.tree;
    TGiftListFile& file = f.file;
    EXPECT_FALSE(file.LoadGiftList(tree.ListView1));
    // A missing file gives the state NoFile.
    EXPECT_EQ(file.State().Kind, TListFileState::TKind::NoFile);

    const std::string text = std::string(kDesignedListText) + "Rest";
    WriteFileBytes(f.path, text);
    EXPECT_TRUE(file.LoadGiftList(tree.ListView1));
    EXPECT_EQ(file.State().Kind, TListFileState::TKind::Read);
    EXPECT_TRUE(file.State().Loaded);
    // Size and checksum cover the whole file, including the text after the list's end.
    EXPECT_EQ(file.State().Size, text.size());
    // Crc32c is started from 0 over the file's bytes.
    EXPECT_EQ(file.State().Checksum, Crc32c(0, text));

    WriteFileBytes(f.path, "object kaputt");
    EXPECT_THROW(file.LoadGiftList(tree.ListView1), Exception);
    EXPECT_EQ(file.State().Kind, TListFileState::TKind::Read);
    // A parse failure still records the text that was read, but marks it as not loaded.
    EXPECT_FALSE(file.State().Loaded);
    EXPECT_EQ(file.State().Checksum, Crc32c(0, "object kaputt"));

    THeldLock held(f.path);
    EXPECT_THROW(file.LoadGiftList(tree.ListView1), EFOpenError);
    // A file that could not be opened gives Unopened, with no text named.
    EXPECT_EQ(file.State().Kind, TListFileState::TKind::Unopened);
}

// What is told just before the new text is put in place names that text, while the file
// still holds the old one.
TEST(GiftListFileStateTest, ASaveNamesItsTextBeforeAndAfterItIsInPlace) {
    TFixture f;
    TForm1Tree& tree = f.tree;
    TGiftListFile& file = f.file;
    file.LoadGiftList(tree.ListView1);
    file.SaveGiftList(tree.ListView1);
    const std::string old = ReadFileBytes(f.path);
    AppendGift(tree.ListView1, {"Buch", "Anna", "Ja", "", "", "12,50"});
    std::vector<TListFileState> told;
    file.SaveGiftList(tree.ListView1, [&](const TListFileState& written) {
        // When the callback runs the file still holds the old text, so the state it receives
        // describes text that is not yet in place.
        EXPECT_EQ(ReadFileBytes(f.path), old);
        told.push_back(written);
    });
    const std::string text = ReadFileBytes(f.path);
    EXPECT_EQ(file.State().Size, text.size());
    EXPECT_EQ(file.State().Checksum, Crc32c(0, text));
    ASSERT_EQ(told.size(), 1u);
    // The state passed before the replace names the same text that State reports after it.
    EXPECT_TRUE(told[0].SameText(file.State()));
    TListFileState saved = file.State();

    TForm1Tree again;
    TGiftListFile reader([&] { return f.folder; });
    reader.LoadGiftList(again.ListView1);
    // A separate reader loading the file gets a state that names the same text, so states can be
    // matched across copies of the program.
    EXPECT_TRUE(reader.State().SameText(saved));
}

TEST(GiftListFileStateTest, TheFilesASaveKeptAreToldOnce) {
    TFixture f;
    TForm1Tree& tree = f.tree;
    TGiftListFile& file = f.file;
    file.LoadGiftList(tree.ListView1);
    WriteFileBytes(f.path, "von anderswo");
    file.SaveGiftList(tree.ListView1);
    // The kept file is reported by its full path.
    EXPECT_EQ(file.TakeKeptFiles(), std::vector<std::string>{f.path.string() + ".bak"});
    // Taking the list empties it, so each kept file is reported only once.
    EXPECT_TRUE(file.TakeKeptFiles().empty());
    file.SaveGiftList(tree.ListView1);
    // A save that kept nothing adds nothing to the list.
    EXPECT_TRUE(file.TakeKeptFiles().empty());
}

} // namespace gift_list_file_test
