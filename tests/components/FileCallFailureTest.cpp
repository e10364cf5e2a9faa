// Every system call of a save and of a load made to fail in turn, one per run: a save that
// fails leaves the old file whole and no temporary file behind, and reports the failure
// with the message of what failed; a call whose failure the save can do without (flushing
// the folder after the rename, a link where a copy does as well) leaves the new file.
#include "persist/file/GiftListFile.h"
#include "persist/file/SessionJournal.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "support/DesignedListText.h"
#include "support/FailingCalls.h"
#include "support/HeldLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace file_call_failure_test {

namespace fs = std::filesystem;

namespace {

// The names in the folder other than the file and its backups.
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "Geschenke.wkx" && !name.starts_with("Geschenke.wkx.bak"))
            names.push_back(name);
    }
    return names;
}

// The message a save gives when this call fails: what writes the new content reports a
// write failure, everything else that the file cannot be created.
std::string SaveMessage(const std::string& call, const fs::path& path) {
    if (call == "write" || call == "fsync" || call == "fdatasync")
        return std::string(Msg::WriteError);
    return FormatMessage(Msg::FCreateError, path.string());
}

struct TSaveCase {
    const char* name;
    std::string oldText; // the file before the save
    bool kept;           // the save keeps the old file as a backup first
};

// old: the file as it was; with kept, the save keeps it as Geschenke.wkx.bak first.
void ExpectEveryFailingCallLeavesTheOldFile(const TSaveCase& c) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string folder = dir.Path().string() + "/";
    const fs::path path = dir / "Geschenke.wkx";
    const fs::path backup = dir / "Geschenke.wkx.bak";

    // The new text, and how many calls a save makes when none fails.
    std::string newText;
    int calls = 0;
    {
        WriteFileBytes(path, c.oldText);
        TGiftListFile file([&] { return folder; });
        TForm1Tree tree;
        file.LoadGiftList(tree.ListView1);
        AppendGift(tree.ListView1, {"Schal", "Ben", "Nein", "Markt", "rot", "8"});
        calls = CountCalls([&] { file.SaveGiftList(tree.ListView1); });
        newText = ReadFileBytes(path);
        EXPECT_EQ(fs::exists(backup), c.kept);
        fs::remove(backup);
    }
    ASSERT_GT(calls, 4);

    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        WriteFileBytes(path, c.oldText);
        TGiftListFile file([&] { return folder; });
        TForm1Tree tree;
        file.LoadGiftList(tree.ListView1);
        AppendGift(tree.ListView1, {"Schal", "Ben", "Nein", "Markt", "rot", "8"});

        const TFailedRun run = RunWithCallFailing(n, [&] { file.SaveGiftList(tree.ListView1); });
        const std::string& failed = run.Failed;
        const std::string& message = run.Message;
        ASSERT_FALSE(failed.empty()) << "fewer calls than counted";
        EXPECT_TRUE(Leftovers(dir.Path()).empty()) << failed;
        if (message.empty()) {
            EXPECT_TRUE(ReadFileBytes(path) == newText) << failed << " failed unnoticed";
        } else {
            EXPECT_EQ(message, SaveMessage(failed, path)) << failed;
            EXPECT_TRUE(ReadFileBytes(path) == c.oldText) << failed;
        }
        // A backup, where one was made, is the old file whole.
        if (fs::exists(backup))
            EXPECT_TRUE(ReadFileBytes(backup) == c.oldText) << failed;
        else
            EXPECT_TRUE(!c.kept || !message.empty()) << failed;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path() != path)
                fs::remove(entry.path());
    }
}

TEST(FileCallFailures, ASaveFailingAtAnyCallLeavesTheOldFileWhole) {
    // The old file with a gift, read whole; and one with text after its end, which the save
    // keeps first.
    std::string oneGift;
    {
        TTempDir dir;
        const std::string folder = dir.Path().string() + "/";
        TGiftListFile file([&] { return folder; });
        TForm1Tree tree;
        AppendGift(tree.ListView1, {"Buch", "Anna", "Ja", "Buchladen", "", "12,50"});
        file.SaveGiftList(tree.ListView1);
        oneGift = ReadFileBytes(dir / "Geschenke.wkx");
    }
    const TSaveCase cases[] = {
        {"read whole", oneGift, false},
        {"text after the end", kEmptyListText + "object Rest: TRest\r\nend\r\n", true},
    };
    for (const TSaveCase& c : cases)
        ExpectEveryFailingCallLeavesTheOldFile(c);
}

TEST(FileCallFailures, ALoadFailingAtAnyCallReportsItAndTheNextSaveKeepsTheFile) {
    TTempDir dir;
    const std::string folder = dir.Path().string() + "/";
    const fs::path path = dir / "Geschenke.wkx";
    std::string text;
    {
        TGiftListFile file([&] { return folder; });
        TForm1Tree tree;
        for (int i = 0; i < 3000; ++i)
            AppendGift(tree.ListView1, {"Buch", "Anna", "Ja", "Buchladen", "", "12,50"});
        file.SaveGiftList(tree.ListView1);
        text = ReadFileBytes(path);
    }
    int calls = 0;
    {
        TGiftListFile file([&] { return folder; });
        TForm1Tree tree;
        calls = CountCalls([&] { file.LoadGiftList(tree.ListView1); });
        ASSERT_EQ(tree.ListView1.ItemCount(), 3000);
    }
    ASSERT_GE(calls, 3);

    for (int n = 1; n <= calls; ++n) {
        TGiftListFile file([&] { return folder; });
        TForm1Tree tree;
        const TFailedRun run = RunWithCallFailing(n, [&] { file.LoadGiftList(tree.ListView1); });
        const std::string& failed = run.Failed;
        const std::string& message = run.Message;
        SCOPED_TRACE("call " + std::to_string(n) + " " + failed);
        ASSERT_FALSE(failed.empty());
        // Opening and locking fail as a file that cannot be opened; a failing read as a
        // failing read, never as a damaged file. Reading on past what the list took, for the
        // checksum of the whole text, fails silently: the list is loaded.
        if (failed == "pread") {
            EXPECT_EQ(message, "");
            EXPECT_EQ(tree.ListView1.ItemCount(), 3000);
        } else if (failed == "lstat") {
            // The file not seen is no file: the list starts empty, and the save finds a file
            // where there was none.
            EXPECT_EQ(message, "");
            EXPECT_EQ(tree.ListView1.ItemCount(), 0);
        } else {
            EXPECT_EQ(message, failed == "read" ? std::string(Msg::ReadError)
                                                : FormatMessage(Msg::FOpenError, path.string()));
        }
        EXPECT_TRUE(ReadFileBytes(path) == text);
        // The file was not read whole: the next save keeps it.
        file.SaveGiftList(tree.ListView1);
        EXPECT_TRUE(ReadFileBytes(dir / "Geschenke.wkx.bak") == text);
        fs::remove(dir / "Geschenke.wkx.bak");
        WriteFileBytes(path, text);
    }
}

// A journal append with any one call failing: the append says so (or, for a call it can do
// without, succeeds), and the next append writes what was missing first, so the journal
// holds every record once, in order, whatever failed. Both the append that makes the journal
// and one that adds to it.
TEST(FileCallFailures, AJournalAppendFailingAtAnyCallLosesNoRecordAndDoublesNone) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "appending to a journal" : "making the journal");
        const auto prepare = [&](TSessionJournal& journal) {
            if (existing) {
                ASSERT_TRUE(journal.AppendEdits("eins"));
            }
        };
        int calls = 0;
        {
            TTempDir dir;
            TSessionJournal journal((dir / "Geschenke.wkx").string());
            prepare(journal);
            calls = CountCalls([&] { journal.AppendEdits("zwei"); });
        }
        ASSERT_GE(calls, existing ? 2 : 4);

        for (int n = 1; n <= calls; ++n) {
            TTempDir dir;
            TSessionJournal journal((dir / "Geschenke.wkx").string());
            prepare(journal);
            std::string failed;
            {
                TFailingCalls failing(n);
                journal.AppendEdits("zwei");
                failed = failing.Failed();
            }
            SCOPED_TRACE("call " + std::to_string(n) + " " + failed);
            ASSERT_FALSE(failed.empty());
            ASSERT_TRUE(journal.AppendEdits("drei"));

            const std::string bytes = ReadFileBytes(journal.Path());
            const TJournalContent content = ParseJournal(bytes); // views into bytes
            ASSERT_EQ(content.Header, TJournalContent::THeader::Whole);
            std::vector<std::string> records(content.Edits.begin(), content.Edits.end());
            std::vector<std::string> expected{"zwei", "drei"};
            if (existing)
                expected.insert(expected.begin(), "eins");
            EXPECT_EQ(records, expected);
            EXPECT_EQ(content.WholeLength, bytes.size());
        }
    }
}

// A call interrupted by a signal before it did anything is made again: a save, a load and a
// journal append with any one of their calls interrupted do what they do uninterrupted.
TEST(FileCallFailures, AnInterruptedCallIsMadeAgain) {
    TTempDir dir;
    const std::string folder = dir.Path().string() + "/";
    const fs::path path = dir / "Geschenke.wkx";
    const auto save = [&] {
        TGiftListFile file([&] { return folder; });
        TForm1Tree tree;
        file.LoadGiftList(tree.ListView1);
        AppendGift(tree.ListView1, {"Schal", "Ben", "Nein", "Markt", "rot", "8"});
        TSessionJournal journal(path.string());
        journal.Recover(file.State());
        if (!journal.AppendEdits("eins"))
            throw EWriteError("journal");
        file.SaveGiftList(tree.ListView1);
        journal.Saved(file.State());
    };
    WriteFileBytes(path, kEmptyListText);
    const int calls = CountCalls(save);
    const std::string saved = ReadFileBytes(path);
    ASSERT_GT(calls, 10);
    for (int n = 1; n <= calls; ++n) {
        WriteFileBytes(path, kEmptyListText);
        const TFailedRun run = RunWithFault({.Nth = n, .Errno = EINTR}, save);
        SCOPED_TRACE("call " + std::to_string(n) + " " + run.Failed);
        ASSERT_FALSE(run.Failed.empty());
        EXPECT_EQ(run.Message, "");
        EXPECT_TRUE(ReadFileBytes(path) == saved);
        EXPECT_TRUE(Leftovers(dir.Path()).empty());
        EXPECT_FALSE(fs::exists(dir / "Geschenke.wkx.bak"));
    }
}

// A load that took the whole list but could not read the file to its end for the checksum
// names no text a later load can match: its journal is not replayed over the empty list of
// a start that cannot open the file (another copy holds it), but kept.
TEST(FileCallFailures, AJournalOverALoadWhoseLastReadFailedIsNotReplayedOverAnUnopenedFile) {
    TTempDir dir;
    const std::string folder = dir.Path().string() + "/";
    const fs::path path = dir / "Geschenke.wkx";
    {
        TGiftListFile file([&] { return folder; });
        TForm1Tree tree;
        AppendGift(tree.ListView1, {"Buch", "Anna", "Ja", "Buchladen", "", "12,50"});
        file.SaveGiftList(tree.ListView1);
    }
    {
        TGiftListFile file([&] { return folder; });
        TForm1Tree tree;
        {
            TFailingCalls failing({.Call = "pread", .Nth = 1});
            EXPECT_TRUE(file.LoadGiftList(tree.ListView1));
            ASSERT_EQ(failing.Failed(), "pread");
        }
        ASSERT_EQ(tree.ListView1.ItemCount(), 1);
        TSessionJournal journal(path.string());
        EXPECT_TRUE(journal.Recover(file.State()).Edits.empty());
        ASSERT_TRUE(journal.AppendEdits("eins"));
        // Killed here: the journal stays.
    }
    THeldLock held(path);
    TGiftListFile file([&] { return folder; });
    TForm1Tree tree;
    EXPECT_THROW(file.LoadGiftList(tree.ListView1), EFOpenError);
    TSessionJournal journal(path.string());
    const TJournalRecovery recovery = journal.Recover(file.State());
    EXPECT_TRUE(recovery.Edits.empty());
    EXPECT_EQ(recovery.Kept, std::vector<std::string>{path.string() + ".journal.bak"});
}

} // namespace

} // namespace file_call_failure_test
