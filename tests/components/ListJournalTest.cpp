/*
 * Tests the journal that records each list command in a side file next to the gift list and
 * replays it when the program starts again. The helpers take a snapshot of a list's entries and
 * column widths, fill a base list with entries of unusual shapes, and build TCopy, a running copy
 * with no windows whose journal is opened over a folder and whose reported messages are collected.
 * The central test runs seeded random commands and copies the journal bytes after each one. For
 * every such point it starts a fresh copy over the base file plus those bytes and expects the
 * snapshot the uninterrupted run had at that point. Further tests cover the number of records,
 * closing, a journal held by a running copy, a base file changed since, a folder that cannot be
 * written, and the message sentences.
 */
#include "components/ListJournal.h"

#include "base/Failures.h"
#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "persist/file/GiftListFile.h"
#include "persist/file/SessionJournal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace list_journal_test {

namespace fs = std::filesystem;

namespace {

// Everything of a list that the file keeps and a command may change.
struct TListSnapshot {
    // Each tuple holds caption, sub-items, sub-item images, image, state and overlay indexes, and
    // Data, in the order Of fills them, so the defaulted equality compares every field of every
    // entry.
    std::vector<std::tuple<std::string, std::vector<std::string>, std::vector<std::int32_t>,
                           std::int32_t, std::int32_t, std::int32_t, std::int32_t>>
        Items;
    std::vector<std::int32_t> Widths;

    // Reads entries in index order and then each column's width, so two snapshots compare equal
    // only when both lists agree in entry count, order, all seven fields of each entry, and every
    // width.
    static TListSnapshot Of(TListView& list) {
        TListSnapshot snapshot;
        for (int i = 0; i < list.ItemCount(); ++i) {
            const TListItem item = list.Item(i);
            snapshot.Items.emplace_back(item.Caption, item.SubItems, item.SubItemImages,
                                        item.ImageIndex, item.StateIndex, item.OverlayIndex,
                                        item.Data);
        }
        for (int c = 0; c < list.ColumnCount(); ++c)
            snapshot.Widths.push_back(list.Column(c).Width());
        return snapshot;
    }
    // Member-wise comparison of Items and then Widths; ASSERT_EQ and EXPECT_EQ on snapshots rely
    // on it.
    bool operator==(const TListSnapshot&) const = default;
};

// Short text for failure output: the entry count, each entry's caption with its number of
// sub-items, then the widths. For example, one entry "Buch" with five sub-items and widths 130 and
// 90 gives "1 entries: [Buch/5] widths: 130 90".
std::string Describe(const TListSnapshot& s) {
    std::string text = std::to_string(s.Items.size()) + " entries:";
    for (const auto& item : s.Items)
        text += " [" + std::get<0>(item) + "/" + std::to_string(std::get<1>(item).size()) + "]";
    text += " widths:";
    for (std::int32_t width : s.Widths)
        text += " " + std::to_string(width);
    return text;
}

// The list as a file can bring it: gifts, and entries of every other shape.
void FillBase(TListView& list) {
    // Two ordinary gifts, each with a caption and five sub-items as AppendGift builds them.
    AppendGift(list, {"Buch", "Anna", "Ja", "Buchladen", "", "12,50"});
    AppendGift(list, {"Schal", "Ben", "Nein", "Markt", "rot", "8"});
    // An entry with only two sub-items, a sub-item image, image and state indexes and Data 77, so
    // the replay must keep more than the gift fields.
    TListItem odd;
    odd.Caption = "nur zwei";
    odd.SubItems = {"Cleo", "Ja"};
    odd.SubItemImages = {3, -1};
    odd.ImageIndex = 4;
    odd.StateIndex = 2;
    odd.Data = 77;
    list.AppendItem(odd);
    // Seven sub-items, more than a gift's five, with an image only on the last one.
    TListItem many;
    many.Caption = "sieben";
    many.SubItems = {"a", "b", "c", "d", "1", "f", "g"};
    many.SubItemImages = {-1, -1, -1, -1, -1, -1, 9};
    list.AppendItem(many);
    // Caption only and no sub-items; a ChangeGift on this entry stops part-way in RandomCommand.
    TListItem bare;
    bare.Caption = "leer";
    list.AppendItem(bare);
}

// A folder with a gift list file, as a close wrote it.
struct TListFolder {
    TTempDir dir;
    // Built from dir, which is declared first and so is initialized first; the trailing slash
    // matches what the folder callbacks of TGiftListFile return elsewhere in these tests.
    std::string folder = dir.Path().string() + "/";
    // The list file; journals are found by a name prefix derived from it.
    fs::path path = dir / "Geschenke.wkx";
};

// A running copy of the program without its windows: the list, its file and its journal.
struct TCopy {
    // The folder callback captures the string by value, so it does not depend on the constructor
    // argument outliving the call.
    explicit TCopy(const std::string& folder) : File([folder] { return folder; }) {
        // Every message the journal reports lands in Messages, which the tests check for being
        // empty or for its exact text.
        Journal.OnMessage = [this](const std::string& message) { Messages.push_back(message); };
    }
    // Declaration order matters: Tree exists before List binds to its ListView1, and File and List
    // exist before Journal is built from them.
    TForm1Tree Tree;
    TListView& List = Tree.ListView1;
    TGiftListFile File;
    TListJournal Journal{File, List};
    std::vector<std::string> Messages;
};

// Returns the path of the first file whose name starts with the journal prefix, or an empty string
// when there is none; the part after "journal-" varies, so tests search for it instead of naming
// it.
std::string JournalOf(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("Geschenke.wkx.journal-"))
            return entry.path().string();
    return {};
}

// One random command, made through the functions the window's commands call.
void RandomCommand(TListView& list, std::mt19937& random) {
    // pick(n) draws uniformly from 0 to n-1 using the shared generator, so a seed fixes the whole
    // command sequence.
    const auto pick = [&](int count) {
        return static_cast<int>(std::uniform_int_distribution<int>(0, count - 1)(random));
    };
    const auto text = [&] {
        // Includes an empty text, a byte above 127, a tab and CR LF, so the journal encoding must
        // carry them unchanged.
        static const char* const texts[] = {"", "Buch", "F\xFCr Anna", "12,50", "8", "a\tb",
                                            "sehr langer Text mit Leerzeichen", "\r\n"};
        return std::string(texts[pick(8)]);
    };
    const int count = list.ItemCount();
    // With an empty list only cases 0 and 1 can come up, both appends. Otherwise the ten cases
    // weigh append 3, change 2, delete 2, rename 1, column width 1, and clear-or-delete-last 1.
    switch (pick(count > 0 ? 10 : 2)) {
    case 0:
    case 1:
    case 2:
        AppendGift(list, {text(), text(), pick(2) ? "Ja" : "Nein", text(), text(), text()});
        break;
    case 3:
    case 4:
        // An entry with fewer than five sub-items fails half-way, as the dialog's change does.
        try {
            // The failure is swallowed so the partly made change stays in the list, and the replay
            // has to reproduce exactly that partial state.
            ChangeGift(list, pick(count), {text(), text(), "Ja", text(), text(), text()});
        } catch (const EStringListError&) {
        }
        break;
    case 5:
    case 6:
        list.DeleteItem(pick(count));
        break;
    case 7:
        list.SetCaption(pick(count), text());
        break;
    case 8:
        // pick(300) - 5 yields widths from -5 to 294, so negative widths are journaled too.
        list.Column(pick(list.ColumnCount())).UserResized(pick(300) - 5);
        break;
    case 9:
        // In one of four cases every entry is removed; otherwise the last entry is deleted.
        if (pick(4) == 0)
            list.ClearItems();
        else
            list.DeleteItem(count - 1);
        break;
    }
}

// Random commands, the program killed after any of them, started again over the same file:
// the list is the list the uninterrupted run had at that moment.
TEST(ListJournalTest, AReplayGivesExactlyTheListTheCommandsMade) {
    // Twelve seeds, each with its own fresh folder and base file.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        TListFolder base;
        {
            TForm1Tree tree;
            FillBase(tree.ListView1);
            // The base file comes from a plain save of FillBase's list, so each replay starts over
            // a real file.
            TGiftListFile([&] { return base.folder; }).SaveGiftList(tree.ListView1);
        }
        // The base bytes are kept so every restart begins from the identical file.
        const std::string baseText = ReadFileBytes(base.path);

        std::mt19937 random(seed);
        TCopy running(base.folder);
        running.Journal.Open();
        std::vector<std::pair<std::string, TListSnapshot>> killedAfter;
        for (int command = 0; command < 40; ++command) {
            RandomCommand(running.List, random);
            // An empty path means no journal exists yet, and an empty journal is then recorded.
            const std::string journal = JournalOf(base.dir.Path());
            // Pairs the journal bytes at this moment with the list's snapshot: the state that a
            // kill right after this command must restore.
            killedAfter.emplace_back(journal.empty() ? "" : ReadFileBytes(journal),
                                     TListSnapshot::Of(running.List));
        }
        // The uninterrupted run must report nothing.
        EXPECT_TRUE(running.Messages.empty());

        for (std::size_t k = 0; k < killedAfter.size(); ++k) {
            TListFolder again;
            WriteFileBytes(again.path, baseText);
            // The saved bytes are written under a fixed suffix that JournalOf still finds by its
            // prefix.
            WriteFileBytes(again.dir / "Geschenke.wkx.journal-Ab12Cd", killedAfter[k].first);
            TCopy started(again.folder);
            // Open loads the base file and replays the journal onto it.
            started.Journal.Open();
            const TListSnapshot replayed = TListSnapshot::Of(started.List);
            // ASSERT ends the test at the first mismatch, printing the seed, the command number
            // and both descriptions.
            ASSERT_EQ(replayed, killedAfter[k].second)
                << "seed " << seed << ", killed after command " << k + 1 << "\nreplayed: "
                << Describe(replayed) << "\nexpected: " << Describe(killedAfter[k].second);
            EXPECT_TRUE(started.Messages.empty());
        }
    }
}

// The replay holds deletions back; in between, indexes still mean what they meant.
TEST(ListJournalTest, DeletionsHeldBackKeepEveryIndexMeaningTheSameEntry) {
    // Both lists get the same 50 gifts; only the original receives commands, and the other only
    // receives their replay.
    TForm1Tree original, replayed;
    for (TListView* list : {&original.ListView1, &replayed.ListView1})
        for (int i = 0; i < 50; ++i)
            AppendGift(*list, {"G" + std::to_string(i), "", "", "", "", std::to_string(i)});

    // Changed appends each encoded edit to Command, and CommandEnded moves the text into Records
    // and empties Command, so each record holds exactly one command's edits.
    struct TRecorder : TListChangeLog {
        std::string Command;
        std::vector<std::string> Records;
        void Changed(const TListEdit& edit) override { AppendListEdit(Command, edit); }
        void CommandEnded() override { Records.push_back(std::exchange(Command, {})); }
    } recorder;
    // Attached before any command so every edit is recorded; it is detached again once the
    // commands are done.
    original.ListView1.SetChangeLog(&recorder);
    std::mt19937 random(7);
    for (int step = 0; step < 200; ++step) {
        TListView& list = original.ListView1;
        const int count = list.ItemCount();
        // Appends when the list is empty or when what is 0; otherwise it deletes, renames, or sets
        // sub-item 4 of a random entry.
        const int what = static_cast<int>(random() % 4);
        if (count == 0 || what == 0)
            AppendGift(list, {"neu" + std::to_string(step), "", "", "", "", ""});
        else if (what == 1)
            list.DeleteItem(static_cast<int>(random() % static_cast<unsigned>(count)));
        else if (what == 2)
            list.SetCaption(static_cast<int>(random() % static_cast<unsigned>(count)),
                            "umbenannt" + std::to_string(step));
        else
            list.SetSubItem(static_cast<int>(random() % static_cast<unsigned>(count)), 4,
                            std::to_string(step));
    }
    original.ListView1.SetChangeLog(nullptr);
    // The views point into recorder.Records, which must stay alive and unchanged during the
    // replay.
    const std::vector<std::string_view> records(recorder.Records.begin(), recorder.Records.end());
    bool entriesChanged = false;
    // The replay must succeed and report that entries changed.
    EXPECT_TRUE(ReplayListEdits(replayed.ListView1, records, &entriesChanged));
    EXPECT_TRUE(entriesChanged);
    // With many deletions between renames and sub-item changes, equality shows that each recorded
    // index still addresses the entry it meant at recording time.
    EXPECT_EQ(TListSnapshot::Of(replayed.ListView1), TListSnapshot::Of(original.ListView1));
}

TEST(ListJournalTest, EachGiftCommandIsOneRecord) {
    TListFolder f;
    TCopy copy(f.folder);
    copy.Journal.Open();
    AppendGift(copy.List, {"Buch", "Anna", "Ja", "", "", "12,50"});
    ChangeGift(copy.List, 0, {"Buch", "Ben", "Nein", "", "", "8"});
    copy.List.SetCaption(0, "Heft");
    copy.List.Column(2).UserResized(120);
    copy.List.DeleteItem(0);
    copy.List.ClearItems();
    const std::string bytes = ReadFileBytes(JournalOf(f.dir.Path()));
    const TJournalContent content = ParseJournal(bytes);
    // Append, change, rename, resize, delete and clear give exactly one record each.
    EXPECT_EQ(content.Edits.size(), 6u);
    // No list file existed when the journal was opened, so its base is recorded as absent.
    EXPECT_EQ(content.Base.Kind, TListFileState::TKind::Absent);
}

TEST(ListJournalTest, AStartBringsBackGiftsOverNoFileAndTheTotalIsDue) {
    TListFolder f;
    {
        TCopy copy(f.folder);
        // False here because there was nothing to bring back.
        EXPECT_FALSE(copy.Journal.Open());
        AppendGift(copy.List, {"Buch", "Anna", "Ja", "", "", "12,50"});
        AppendGift(copy.List, {"Schal", "Ben", "Nein", "", "", "8"});
    }
    TCopy copy(f.folder);
    // True because gifts came back over a missing file; the test's name ties this to the total
    // becoming due.
    EXPECT_TRUE(copy.Journal.Open());
    EXPECT_EQ(copy.List.ItemCount(), 2);
    EXPECT_TRUE(copy.Messages.empty());
    // Only a width given: no gift came back, the total stays as it was.
    TListFolder g;
    {
        TCopy first(g.folder);
        first.Journal.Open();
        first.List.Column(0).UserResized(99);
    }
    TCopy second(g.folder);
    // False because no entry came back, yet the replay still restores the width.
    EXPECT_FALSE(second.Journal.Open());
    EXPECT_EQ(second.List.Column(0).Width(), 99);
}

TEST(ListJournalTest, TheCloseRemovesTheJournalAndLaterChangesGoIntoANewOne) {
    TListFolder f;
    TListSnapshot expected;
    {
        TCopy copy(f.folder);
        copy.Journal.Open();
        AppendGift(copy.List, {"Buch", "Anna", "Ja", "", "", "12,50"});
        EXPECT_FALSE(JournalOf(f.dir.Path()).empty());
        // An empty result from Save goes with the journal being removed.
        EXPECT_TRUE(copy.Journal.Save().empty());
        EXPECT_TRUE(JournalOf(f.dir.Path()).empty());
        // The session's save lets the program go on: a change after it applies to the saved
        // file.
        AppendGift(copy.List, {"Schal", "Ben", "Nein", "", "", "8"});
        expected = TListSnapshot::Of(copy.List);
    }
    TCopy started(f.folder);
    started.Journal.Open();
    EXPECT_EQ(TListSnapshot::Of(started.List), expected);
    EXPECT_TRUE(started.Messages.empty());
}

// A running copy holds its journal: another copy started meanwhile leaves it alone.
TEST(ListJournalTest, AJournalOfARunningCopyIsLeftAlone) {
    TListFolder f;
    TCopy running(f.folder);
    running.Journal.Open();
    AppendGift(running.List, {"Buch", "Anna", "Ja", "", "", "12,50"});
    TCopy second(f.folder);
    // The second copy must not replay a running copy's journal: nothing is loaded, nothing is
    // reported, and the journal stays.
    EXPECT_FALSE(second.Journal.Open());
    EXPECT_EQ(second.List.ItemCount(), 0);
    EXPECT_TRUE(second.Messages.empty());
    EXPECT_FALSE(JournalOf(f.dir.Path()).empty());
}

TEST(ListJournalTest, AJournalOverAFileChangedSinceIsKeptAndSaidOnce) {
    TListFolder f;
    {
        TForm1Tree tree;
        AppendGift(tree.ListView1, {"Buch", "Anna", "Ja", "", "", "12,50"});
        TGiftListFile([&] { return f.folder; }).SaveGiftList(tree.ListView1);
    }
    {
        // Leaves a journal whose base is the one-gift file saved just above.
        TCopy copy(f.folder);
        copy.Journal.Open();
        AppendGift(copy.List, {"Schal", "Ben", "Nein", "", "", "8"});
    }
    // Another copy wrote the file meanwhile.
    {
        TForm1Tree tree;
        AppendGift(tree.ListView1, {"Heft", "Cleo", "Ja", "", "", "1"});
        TGiftListFile([&] { return f.folder; }).SaveGiftList(tree.ListView1);
    }
    TCopy copy(f.folder);
    // Open returns true while the list holds only the file's own entry "Heft": the journal is not
    // applied to the changed file.
    EXPECT_TRUE(copy.Journal.Open());
    ASSERT_EQ(copy.List.ItemCount(), 1);
    EXPECT_EQ(copy.List.ItemCaption(0), "Heft");
    // Messages are compared in Win1252, so the UTF-8 path is converted first.
    const std::string listPath = Utf8ToWin1252(f.path.string());
    ASSERT_EQ(copy.Messages.size(), 1u);
    EXPECT_EQ(copy.Messages[0],
              "Nicht gespeicherte \xC4nderungen einer fr\xFCheren Sitzung passen nicht mehr zur Datei " +
                  listPath + " und wurden als " + listPath + ".journal.bak aufbewahrt");
    // The journal is kept beside the list under the .journal.bak name and no longer counts as a
    // journal.
    EXPECT_TRUE(fs::exists(f.path.string() + ".journal.bak"));
    EXPECT_TRUE(JournalOf(f.dir.Path()).empty());
}

TEST(ListJournalTest, AJournalThatCannotBeWrittenIsToldOnceAndTheCommandsComplete) {
    TListFolder f;
    // A folder that does not exist, so the journal cannot be created there.
    const std::string missing = f.folder + "fehlt/";
    TListSnapshot expected;
    {
        TCopy copy(missing);
        EXPECT_FALSE(copy.Journal.Open());
        AppendGift(copy.List, {"Buch", "Anna", "Ja", "", "", "12,50"});
        copy.List.SetCaption(0, "Heft");
        copy.List.DeleteItem(0);
        EXPECT_EQ(copy.List.ItemCount(), 0);
        // Three commands whose journal writes failed give one message, not three.
        ASSERT_EQ(copy.Messages.size(), 1u);
        EXPECT_EQ(copy.Messages[0],
                  "\xC4nderungen k\xF6nnen nicht in " + Utf8ToWin1252(missing) +
                      "Geschenke.wkx.journal-\x85 gesichert werden und gehen verloren, falls das "
                      "Programm endet, ohne die Liste zu speichern");
        // Once the folder is there, every change so far is written with the next.
        fs::create_directory(missing);
        // With the folder present, this command writes the journal including all earlier changes,
        // and no further message follows.
        AppendGift(copy.List, {"Schal", "Ben", "Nein", "", "", "8"});
        EXPECT_EQ(copy.Messages.size(), 1u);
        expected = TListSnapshot::Of(copy.List);
    }
    TCopy started(missing);
    started.Journal.Open();
    // The restart shows only "Schal", since "Buch" was appended, renamed and then deleted.
    EXPECT_EQ(TListSnapshot::Of(started.List), expected);
}

TEST(ListJournalTest, AReplayThatDoesNotFitKeepsTheJournal) {
    TListFolder f;
    std::string edits;
    // Deleting index 5 cannot apply to a base with no entries, so the replay does not fit.
    AppendListEdit(edits, {.Kind = TListEditKind::DeleteItem, .Index = 5});
    WriteFileBytes(f.dir / "Geschenke.wkx.journal-Ab12Cd",
                   EncodeJournalHeader(TListFileState{}, "Geschenke.wkx") + EncodeEditsRecord(edits));
    TCopy copy(f.folder);
    // The replay fails, one message is reported, and the journal is kept as .journal.bak.
    copy.Journal.Open();
    ASSERT_EQ(copy.Messages.size(), 1u);
    EXPECT_TRUE(fs::exists(f.path.string() + ".journal.bak"));
    // This copy's changes go into a journal that no start applies.
    AppendGift(copy.List, {"Buch", "Anna", "Ja", "", "", "12,50"});
    // The new journal's base kind is Nothing, and its records are not applied at any later start.
    EXPECT_EQ(ParseJournal(ReadFileBytes(JournalOf(f.dir.Path()))).Base.Kind,
              TListFileState::TKind::Nothing);
}

TEST(ListJournalTest, TheSentencesForTheBoxes) {
    // One kept file gives the singular sentence; two are joined with "und".
    EXPECT_EQ(FilesKeptText("/a/Geschenke.wkx", {"/a/Geschenke.wkx.bak"}),
              "Die vorgefundene Fassung der Datei /a/Geschenke.wkx ist als /a/Geschenke.wkx.bak "
              "aufbewahrt.");
    EXPECT_EQ(FilesKeptText("/a/G", {"/a/G.bak", "/a/G.bak2"}),
              "Die vorgefundenen Fassungen der Datei /a/G sind als /a/G.bak und /a/G.bak2 aufbewahrt.");
    // Three names are joined with a comma and a final "und", and the UTF-8 path is converted to
    // the single-byte encoding of the message.
    EXPECT_EQ(JournalsKeptText("/\xC3\xBC/G", {"1", "2", "3"}),
              "Nicht gespeicherte \xC4nderungen einer fr\xFCheren Sitzung passen nicht mehr zur "
              "Datei /\xFC/G und wurden als 1, 2 und 3 aufbewahrt");
}

} // namespace

} // namespace list_journal_test
