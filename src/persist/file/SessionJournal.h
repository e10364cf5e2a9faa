#pragma once
// The session journal: every change a command makes to the list goes, as one record, into
// "<list file>.journal-XXXXXX" beside the gift list file and is on disk before the command
// returns; a successful save of the list removes it. A copy that ends without saving (killed,
// its X server gone) leaves its journal behind, and the next start replays it over the list
// it loads, when that list comes from the very text the journal was written over.
//
// The file: a header naming the list file and the state of its text that the records apply
// to, then records, each a length, a checksum and the bytes. Every running copy writes its
// own journal and holds an exclusive flock on it; no other copy touches a locked journal.
//
// Beside each journal lies its base, "<journal>.base": the text of the list file its records
// apply to, a hard link to the file as it was read (a copy where the file system has no hard
// links), none when there was no file. It is made with the journal and goes with it, so that
// every journal, kept or not, can be turned into the list it stands for.
#include "persist/file/SideFiles.h"
#include "persist/file/TFileReplacement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The state of the gift list file that a list in memory started from. The same text gives the
// same list, so a journal applies exactly when its state has the same text as the file just
// loaded.
struct TListFileState {
    enum class TKind : unsigned char {
        // No file: the list started empty.
        NoFile = 0,
        // A file that could not be opened, locked or read from at all: the list started empty.
        Unopened = 1,
        // The text read: its size and checksum, and whether the load took all of it without
        // failure.
        Read = 2,
        // A list that came about in a way no load repeats (a load that read part of the file
        // but could not read all of it, a replay that did not fit).
        Unrepeatable = 3,
    };

    TKind Kind = TKind::NoFile;
    bool Loaded = false;
    std::uint64_t Size = 0;
    std::uint32_t Checksum = 0;

    static TListFileState None() {
        TListFileState none;
        none.Kind = TKind::Unrepeatable;
        return none;
    }
    // Whether a list loaded from other is the list loaded from this.
    bool SameText(const TListFileState& other) const;
};

// ---- the format, pure ----

// The header's length before the list file's name, and the most a name may take.
inline constexpr std::size_t kJournalHeaderFixed = 56;
inline constexpr std::size_t kMaxJournalName = 4096;
// No record is longer: a longer length is damage, not a record.
inline constexpr std::uint32_t kMaxJournalRecord = 64u << 20;

// The header over a state and the list file's name (without its folder).
std::string EncodeJournalHeader(const TListFileState& base, std::string_view listName);
// One record of list edits (ListEdits.h), framed.
std::string EncodeEditsRecord(std::string_view edits);
// The record that a save appends before it puts its text in place: the text's state.
std::string EncodeSavedRecord(const TListFileState& written);

struct TJournalContent {
    enum class THeader { Whole, Torn, Foreign };
    // Whole: read. Torn: the bytes end inside a header (a copy killed while it made the
    // journal, before any record was on disk). Foreign: not a journal this program wrote.
    THeader Header = THeader::Foreign;
    TListFileState Base;
    std::string ListName;
    // The bytes of each record of edits, in order, as views of the journal's bytes.
    std::vector<std::string_view> Edits;
    // The state the last record names, when the last record is a save's.
    std::optional<TListFileState> SavedAs;
    // The bytes up to the end of the last whole record; what follows is torn or damaged.
    std::size_t WholeLength = 0;
    // What follows is damage, not a torn end: a whole record comes after the first that
    // could not be read, so records were lost that the journal held.
    bool Damaged = false;
};

// Reads a journal's bytes: the header, then records up to the first that is cut short, too
// long, fails its checksum or is of no known kind; then looks for a whole record after that
// one, to tell damage from a torn end.
TJournalContent ParseJournal(std::string_view bytes);

// The path of a journal's base.
std::string JournalBasePath(const std::string& journalPath);

// ---- the files ----

// What the start found beside the list.
struct TJournalRecovery {
    // The journal brought back, held by this copy, which goes on writing it; and its records
    // of edits, to be replayed in order. Empty when none applies.
    std::string Adopted;
    std::string Bytes;
    std::vector<std::string_view> Edits;
    // Journals that do not apply to the list just loaded, kept as "<list file>.journal.bak"
    // (".bak2", ...), each with its base: their paths.
    std::vector<std::string> Kept;
    // Of those, the damaged ones. The journal brought back may be the whole of one of them:
    // then its records up to the damage are in Edits, and the whole journal is kept.
    std::vector<std::string> Damaged;
    // Handed over instead of kept (TOtherJournals::Hand): the journals over another text, and
    // those over the same text older than the one brought back, held by this copy, oldest
    // first, for the caller to merge into the list. Each is then kept or removed
    // (KeepHanded, RemoveHanded); one let go is left as it is for the next start.
    std::vector<THeldFile> Handed;
};

// What the start does with a journal that cannot simply be replayed.
enum class TOtherJournals : unsigned char { Keep, Hand };

class TSessionJournal {
public:
    // listPath: the gift list file's path; the journals live beside it.
    explicit TSessionJournal(std::string listPath);
    ~TSessionJournal();
    TSessionJournal(const TSessionJournal&) = delete;
    TSessionJournal& operator=(const TSessionJournal&) = delete;

    // At start, once the list has been loaded from a file in the state `loaded`: looks at
    // every journal beside the list that no running copy holds. One whose header names
    // another list file is left alone. A journal without records,
    // or one whose last record is a save of the text now in the file, is removed; one over
    // the same text is brought back (of several, the one written last); every other is kept.
    // A damaged journal over the same text is brought back up to the damage and kept whole.
    // Bases whose journal is gone are removed. Records from now on apply to `loaded`, read
    // from the file `read` (Present false: no file to take as base).
    TJournalRecovery Recover(const TListFileState& loaded, const TFileIdentity& read = {},
                             TOtherJournals others = TOtherJournals::Keep);
    // A journal handed over at start, kept by the .bak rule with its base (its changes
    // could not be merged), or removed with its base (they are in the file now). Gives the
    // kept path (empty when it could not be kept); the journal is let go either way.
    std::string KeepHanded(THeldFile& journal);
    void RemoveHanded(THeldFile& journal);

    // Appends one record of edits and flushes it to disk, making the journal first when
    // there is none. A record that cannot be written stays, with any before it, and goes
    // first the next time; false while that is so.
    bool AppendEdits(std::string_view edits);
    // Whether a change was recorded since the start or the last save.
    bool HasRecords() const { return m_file || !m_unwritten.empty(); }
    // The state of the text the records apply to.
    const TListFileState& Base() const { return m_base; }
    // The journal's path, or the path one would have when none is made yet.
    std::string Path() const;

    // Keeps the journal this copy holds as a ".bak" (a replay found it did not fit) and
    // gives the kept path; records from now on go into a new journal.
    std::string KeepCurrent();

    // Before a save puts its text in place: notes that text's state in the journal, so that
    // a copy killed between the two steps leaves a journal that the next start recognises as
    // saved. Best effort.
    void SaveStarting(const TListFileState& written);
    // After a successful save: removes this copy's journal; records from now on apply to
    // `written`, the file `file`, in a new journal.
    void Saved(const TListFileState& written, const TFileIdentity& file = {});

private:
    bool Create();
    void MakeBase();
    bool WriteOut();
    void Close();

    std::string m_listPath;
    TListFileState m_base;
    TFileIdentity m_baseFile;  // the file m_base was read from or written as
    THeldFile m_file;          // the journal, locked; none while there is none
    std::uint64_t m_end = 0;   // the length of its whole records
    bool m_nameOnDisk = false; // its folder flushed since it was made
    std::string m_unwritten;   // framed records that could not be written yet
};
