#include "components/ListSession.h"

#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/Win1252.h"
#include "persist/file/GiftListFile.h"
#include "persist/file/ListEdits.h"
#include "persist/file/SessionJournal.h"

#include <algorithm>
#include <bit>
#include <exception>

namespace {

// The entries still there, by their slot: slot s is entry s of the list, which sees no
// deletion until the end of the replay (a deleted entry's slot stays, counted out). A
// Fenwick tree of the live slots finds the slot of the n-th live entry in log(n) steps.
class TLiveSlots {
public:
    // Slots [0, present) live; room for `more` appended ones.
    void Reset(std::size_t present, std::size_t more) {
        m_tree.assign(present + more + 1, 0);
        for (std::size_t i = 1; i <= present; ++i)
            m_tree[i] = 1;
        for (std::size_t i = 1; i < m_tree.size(); ++i)
            if (const std::size_t up = i + (i & (~i + 1)); up < m_tree.size())
                m_tree[up] += m_tree[i];
        m_slots = present;
        m_live = present;
    }
    std::size_t Count() const { return m_live; }
    void Append() {
        Add(m_slots++, 1);
        ++m_live;
    }
    void Remove(std::size_t slot) {
        Add(slot, -1);
        --m_live;
    }
    // The slot of live entry `index` (< Count()).
    std::size_t Find(std::size_t index) const {
        std::size_t at = 0;
        std::size_t left = index + 1;
        for (std::size_t step = std::bit_floor(m_tree.size() - 1); step > 0; step >>= 1)
            if (at + step < m_tree.size() && static_cast<std::size_t>(m_tree[at + step]) < left) {
                at += step;
                left -= static_cast<std::size_t>(m_tree[at]);
            }
        return at;
    }

private:
    void Add(std::size_t slot, int delta) {
        for (std::size_t i = slot + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }

    std::vector<int> m_tree; // 1-based
    std::size_t m_slots = 0;
    std::size_t m_live = 0;
};

class TReplay {
public:
    TReplay(TListView& list, std::size_t appends) : m_list(list), m_appendsLeft(appends) {
        m_live.Reset(static_cast<std::size_t>(list.ItemCount()), appends);
    }

    bool EntriesChanged = false;

    // Applies one edit; false when it does not fit the list.
    bool Apply(const TListEdit& edit) {
        const TListEditShape& shape = ShapeOf(edit.Kind);
        EntriesChanged = EntriesChanged || shape.ChangesEntries;
        int slot = -1;
        switch (shape.Target) {
        case TListEditTarget::List:
            break;
        case TListEditTarget::Entry:
        case TListEditTarget::EntrySubItem:
            if (edit.Index >= m_live.Count())
                return false;
            slot = static_cast<int>(m_live.Find(edit.Index));
            if (shape.Target == TListEditTarget::EntrySubItem &&
                edit.SubItem >= static_cast<std::uint32_t>(m_list.SubItemCount(slot)))
                return false;
            break;
        case TListEditTarget::Column:
            if (edit.Index >= static_cast<std::uint32_t>(m_list.ColumnCount()))
                return false;
            break;
        }
        const int subItem = static_cast<int>(edit.SubItem);
        switch (edit.Kind) {
        case TListEditKind::AppendItem:
            if (m_appendsLeft == 0)
                return false;
            --m_appendsLeft;
            m_list.AppendItem(
                TItemParts{{edit.Numbers[0], edit.Numbers[1], edit.Numbers[2], edit.Numbers[3]},
                           edit.Texts,
                           edit.Images});
            m_live.Append();
            break;
        case TListEditKind::SetCaption:
            m_list.SetCaption(slot, edit.Texts[0]);
            break;
        case TListEditKind::AddSubItem:
            m_list.AddSubItem(slot, edit.Texts[0], edit.Value);
            break;
        case TListEditKind::SetSubItem:
            m_list.SetSubItem(slot, subItem, edit.Texts[0]);
            break;
        case TListEditKind::SetItemNumbers:
            m_list.SetItemNumbers(slot, edit.Numbers[0], edit.Numbers[1], edit.Numbers[2],
                                  edit.Numbers[3]);
            break;
        case TListEditKind::SetSubItemImage:
            m_list.SetSubItemImage(slot, subItem, edit.Value);
            break;
        case TListEditKind::DeleteItem:
            m_live.Remove(static_cast<std::size_t>(slot));
            m_deleted.push_back(slot);
            break;
        case TListEditKind::ClearItems:
            m_list.ClearItems();
            m_deleted.clear();
            m_live.Reset(0, m_appendsLeft);
            break;
        case TListEditKind::SortItems:
            // Sorting moves entries between slots: the deletions held back go first.
            Finish();
            m_list.SortItems();
            m_live.Reset(static_cast<std::size_t>(m_list.ItemCount()), m_appendsLeft);
            break;
        case TListEditKind::ColumnResized:
            m_list.Column(static_cast<int>(edit.Index)).UserResized(edit.Value);
            break;
        }
        return true;
    }

    // Makes the deletions held back.
    void Finish() {
        std::sort(m_deleted.begin(), m_deleted.end());
        m_list.DeleteItems(m_deleted);
        m_deleted.clear();
    }

private:
    TListView& m_list;
    TLiveSlots m_live;
    std::vector<int> m_deleted;
    std::size_t m_appendsLeft;
};

std::string Win1252Path(const std::string& path) {
    return Utf8ToWin1252(path);
}

// "A", "A und B", "A, B und C": the paths as the boxes name them.
std::string PathList(const std::vector<std::string>& paths) {
    std::string list;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0)
            list += i + 1 == paths.size() ? std::string(Msg::And) : std::string(", ");
        list += Win1252Path(paths[i]);
    }
    return list;
}

} // namespace

bool ReplayListEdits(TListView& list, std::span<const std::string_view> records,
                     bool* entriesChanged) {
    // The records that read whole, and how many entries they append, first: a record that
    // does not read is where the replay ends.
    std::size_t readable = 0;
    std::size_t appends = 0;
    for (std::string_view record : records) {
        TListEditReader reader(record);
        TListEdit edit;
        std::size_t recordAppends = 0;
        while (reader.Next(edit))
            recordAppends += edit.Kind == TListEditKind::AppendItem ? 1 : 0;
        if (reader.Failed())
            break;
        appends += recordAppends;
        ++readable;
    }

    TListView::TItemsBatch update(list); // ended however the replay ends
    TReplay replay(list, appends);
    bool fits = readable == records.size();
    for (std::size_t r = 0; r < readable && fits; ++r) {
        TListEditReader reader(records[r]);
        TListEdit edit;
        while (fits && reader.Next(edit))
            fits = replay.Apply(edit);
    }
    replay.Finish();
    if (entriesChanged)
        *entriesChanged = replay.EntriesChanged;
    return fits;
}

std::string JournalsKeptText(const std::string& listPath, const std::vector<std::string>& kept) {
    return FormatMessage(Msg::JournalsKept, Win1252Path(listPath), PathList(kept));
}

std::string JournalNotWrittenText(const std::string& journalPath) {
    return FormatMessage(Msg::JournalNotWritten, Win1252Path(journalPath));
}

std::string FilesKeptText(const std::string& listPath, const std::vector<std::string>& kept) {
    return FormatMessage(kept.size() == 1 ? Msg::FileKept : Msg::FilesKept, Win1252Path(listPath),
                         PathList(kept));
}

TListSession::TListSession(std::function<std::string()> folder)
    : m_file(std::make_unique<TGiftListFile>(std::move(folder))) {}

TListSession::~TListSession() {
    Close();
}

void TListSession::Close() {
    if (m_list)
        m_list->SetChangeLog(nullptr);
    m_list = nullptr;
}

std::string TListSession::FilePath() {
    return m_file->FilePath();
}

TSessionJournal& TListSession::Journal() {
    if (!m_journal)
        m_journal = std::make_unique<TSessionJournal>(m_file->FilePath());
    return *m_journal;
}

void TListSession::Tell(const std::string& message) {
    if (OnMessage)
        OnMessage(message);
}

bool TListSession::Open(TListView& list) {
    Close();
    std::exception_ptr failure;
    bool loaded = false;
    try {
        loaded = m_file->LoadGiftList(list);
    } catch (...) {
        failure = std::current_exception();
    }

    TSessionJournal& journal = Journal();
    TJournalRecovery recovery = journal.Recover(m_file->State());
    bool entriesChanged = false;
    if (!recovery.Edits.empty()) {
        bool fits = false;
        try {
            fits = ReplayListEdits(list, recovery.Edits, &entriesChanged);
        } catch (const std::exception&) {
            entriesChanged = true;
        }
        // Part of it does not fit the list after all: the list shows what did, and the
        // journal is kept; this copy's changes go into a journal of their own.
        if (!fits) {
            if (std::string kept = journal.KeepCurrent(); !kept.empty())
                recovery.Kept.push_back(kept);
        }
    }
    if (!recovery.Kept.empty())
        Tell(JournalsKeptText(m_file->FilePath(), recovery.Kept));

    m_list = &list;
    list.SetChangeLog(this);
    if (failure)
        std::rethrow_exception(failure);
    return loaded || entriesChanged;
}

std::vector<std::string> TListSession::Save() {
    TSessionJournal& journal = Journal();
    // Should this copy be killed before its journal is gone, the next start finds the
    // journal's changes in the file and need not keep the journal.
    m_file->SaveGiftList(*m_list, [&](const TListFileState& written) {
        journal.SaveStarting(written);
    });
    journal.Saved(m_file->State());
    return m_file->TakeKeptFiles();
}

void TListSession::Changed(const TListEdit& edit) {
    try {
        AppendListEdit(m_command, edit);
    } catch (const std::bad_alloc&) {
        m_editLost = true;
    }
}

void TListSession::CommandEnded() {
    TSessionJournal& journal = Journal();
    bool written = true;
    if (m_editLost) {
        // Without the memory for an edit the journal no longer tells this list: it is kept as
        // it is, and the next records go where no start applies them.
        m_editLost = false;
        journal.KeepCurrent();
        written = false;
    } else if (!m_command.empty()) {
        try {
            written = journal.AppendEdits(m_command);
        } catch (const std::bad_alloc&) {
            written = false;
        }
    }
    m_command.clear();
    if (!written && !m_failureTold) {
        m_failureTold = true;
        Tell(JournalNotWrittenText(journal.Path()));
    }
}
