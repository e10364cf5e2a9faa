// The list a journal stands for, as the program keeps a journal it does not apply.
#include "components/JournalVersion.h"

#include "ListFixtures.h"
#include "support/TempDir.h"

#include "base/Crc32c.h"
#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "persist/file/ListEdits.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace journal_version_test {

class TRecorder : public TListChangeLog {
public:
    std::vector<std::string> Records;
    void Changed(const TListEdit& edit) override { AppendListEdit(m_command, edit); }
    void CommandEnded() override {
        if (!m_command.empty())
            Records.push_back(std::exchange(m_command, {}));
    }

private:
    std::string m_command;
};

std::string ListText(TListView& list) {
    TMemoryStream out;
    SaveRecordAsText(list, out);
    return std::string(out.View());
}

const TGift kKerze{"Kerze", "Clara", "Nein", "Markt", "", "4"};

// A copy killed after three commands over the worked example, its journal made as the
// program makes it: the journal's list is the list the window showed, whatever the file holds
// by now; a damaged record keeps the records before it; a journal without its base gives none.
TEST(JournalVersion, AKilledCopysJournalIsKeptAsTheListItsWindowShowed) {
    TTempDir dir;
    const std::string list = (dir / "Geschenke.wkx").string();
    TForm1Tree shown;
    AddWorkedExampleGifts(shown.ListView1);
    const std::string text = ListText(shown.ListView1);
    WriteFileBytes(list, text);

    TRecorder recorder;
    shown.ListView1.SetChangeLog(&recorder);
    const std::vector<std::function<void()>> commands = {
        [&] { AppendGift(shown.ListView1, kKerze); },
        [&] { shown.ListView1.DeleteItem(0); },
        [&] { shown.ListView1.Column(1).UserResized(77); },
    };
    std::vector<std::string> after;
    for (const auto& command : commands) {
        command();
        recorder.CommandEnded();
        after.push_back(ListText(shown.ListView1));
    }
    shown.ListView1.SetChangeLog(nullptr);

    TListFileState state;
    state.Kind = TListFileState::TKind::Read;
    state.Loaded = true;
    state.Size = text.size();
    state.Checksum = Crc32c(0, text);
    std::string journalPath;
    {
        TSessionJournal journal(list);
        struct stat info {};
        ASSERT_EQ(::stat(list.c_str(), &info), 0);
        journal.Recover(state, TFileIdentity::Of(info));
        for (const std::string& record : recorder.Records)
            ASSERT_TRUE(journal.AppendEdits(record));
        journalPath = journal.Path();
    }
    WriteFileBytes(list + ".neu", "object ListView1: TListView\r\nend\r\n");
    fs::rename(list + ".neu", list);

    bool all = false;
    const std::string kept = KeepJournalAsList(list, journalPath, 0, &all);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(fs::path(kept).parent_path(), dir.Path());
    EXPECT_TRUE(all);
    EXPECT_EQ(ReadFileBytes(kept), after.back());

    // The second record damaged, the third whole: the list after the first command.
    std::string bytes = ReadFileBytes(journalPath);
    const std::size_t second = EncodeJournalHeader(state, "Geschenke.wkx").size() +
                               EncodeEditsRecord(recorder.Records[0]).size();
    bytes[second + 9] = static_cast<char>(bytes[second + 9] ^ 1);
    WriteFileBytes(journalPath, bytes);
    const std::string damaged = KeepJournalAsList(list, journalPath, 0, &all);
    EXPECT_FALSE(all);
    EXPECT_NE(damaged, kept);
    EXPECT_EQ(ReadFileBytes(damaged), after[0]);

    fs::remove(JournalBasePath(journalPath));
    EXPECT_EQ(KeepJournalAsList(list, journalPath, 0), "");
}

} // namespace journal_version_test
