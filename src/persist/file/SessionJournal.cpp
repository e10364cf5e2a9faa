#include "persist/file/SessionJournal.h"

#include "base/Crc32c.h"
#include "base/FilePaths.h"
#include "base/LittleEndian.h"
#include "base/SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// ---- the journal's system calls, through the one table of file system calls ----

int JournalOpen(const std::string& path, int flags) {
    return Sys::Open(path.c_str(), flags | O_CLOEXEC);
}

int JournalMakeUnique(std::string& pattern) {
    return Sys::MakeTemporary(pattern.data(), O_CLOEXEC);
}

int JournalLock(int fd) {
    return Sys::Flock(fd, LOCK_EX | LOCK_NB);
}

// Reads or writes all `size` bytes at `offset`; false when that fails.
bool JournalReadAt(int fd, char* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t got = Sys::ReadAt(fd, bytes, size, offset);
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool JournalWriteAt(int fd, const char* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t put = Sys::WriteAt(fd, bytes, size, offset);
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

int JournalDataSync(int fd) {
    return Sys::Fdatasync(fd);
}

int JournalTruncate(int fd, off_t length) {
    return Sys::Truncate(fd, length);
}

int JournalLink(const std::string& from, const std::string& to) {
    return Sys::Link(from.c_str(), to.c_str());
}

int JournalRenameNew(const std::string& from, const std::string& to) {
    return Sys::RenameNoReplace(from.c_str(), to.c_str());
}

int JournalUnlink(const std::string& path) {
    return Sys::Unlink(path.c_str());
}

void JournalSyncFolder(const std::string& folder) {
    // Best effort: the name of a new journal on disk, where the file system can say so.
    const int fd = JournalOpen(folder, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        Sys::Fsync(fd);
        ::close(fd);
    }
}

// ---- the format ----

constexpr char kMagic[8] = {'W', 'K', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr std::size_t kStateBytes = 44;
constexpr std::size_t kFrameBytes = 8; // length and checksum
constexpr std::size_t kChecksumBytes = 4;
enum class TRecordKind : unsigned char { Edits = 1, Saved = 2 };
// Names tried for a kept journal before giving up.
constexpr int kMaxKeptNames = 10000;
// Unique names tried when other copies keep taking the name away.
constexpr int kMaxJournalAttempts = 100;

template <typename T> void Put(std::string& out, T value) {
    unsigned char bytes[sizeof(T)];
    StoreLittleEndian(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), sizeof(T));
}

template <typename T> T Get(std::string_view bytes, std::size_t at) {
    return LoadLittleEndian<T>(reinterpret_cast<const unsigned char*>(bytes.data() + at));
}

void PutState(std::string& out, const TListFileState& state) {
    out.push_back(static_cast<char>(state.Kind));
    out.push_back(state.Loaded ? 1 : 0);
    out.push_back(state.Identity.Present ? 1 : 0);
    out.push_back(0);
    Put<std::uint64_t>(out, state.Size);
    Put<std::uint32_t>(out, state.Checksum);
    Put<std::uint64_t>(out, static_cast<std::uint64_t>(state.Identity.Device));
    Put<std::uint64_t>(out, static_cast<std::uint64_t>(state.Identity.Inode));
    Put<std::int64_t>(out, static_cast<std::int64_t>(state.Identity.Modified.tv_sec));
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(state.Identity.Modified.tv_nsec));
}

// The state at bytes[at, at + kStateBytes); false when it names no state.
bool GetState(std::string_view bytes, std::size_t at, TListFileState& state) {
    const auto kind = static_cast<unsigned char>(bytes[at]);
    const auto loaded = static_cast<unsigned char>(bytes[at + 1]);
    const auto present = static_cast<unsigned char>(bytes[at + 2]);
    if (kind > static_cast<unsigned char>(TListFileState::TKind::Nothing) || loaded > 1 ||
        present > 1)
        return false;
    state = {};
    state.Kind = static_cast<TListFileState::TKind>(kind);
    state.Loaded = loaded == 1;
    state.Size = Get<std::uint64_t>(bytes, at + 4);
    state.Checksum = Get<std::uint32_t>(bytes, at + 12);
    state.Identity.Present = present == 1;
    state.Identity.Device = static_cast<dev_t>(Get<std::uint64_t>(bytes, at + 16));
    state.Identity.Inode = static_cast<ino_t>(Get<std::uint64_t>(bytes, at + 24));
    state.Identity.Modified.tv_sec = static_cast<time_t>(Get<std::int64_t>(bytes, at + 32));
    state.Identity.Modified.tv_nsec = static_cast<long>(Get<std::uint32_t>(bytes, at + 40));
    return true;
}

std::string Frame(TRecordKind kind, std::string_view body) {
    std::string payload;
    payload.reserve(body.size() + 1);
    payload.push_back(static_cast<char>(kind));
    payload.append(body);
    std::string record;
    record.reserve(kFrameBytes + payload.size());
    Put<std::uint32_t>(record, static_cast<std::uint32_t>(payload.size()));
    // The checksum covers the length too, so that a damaged length is not taken for one.
    const std::uint32_t checksum = Crc32c(Crc32c(0, record), payload);
    Put<std::uint32_t>(record, checksum);
    record.append(payload);
    return record;
}

// ---- the files ----

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name is "<list>.journal-" and six characters as mkostemp makes them.
bool IsJournalName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) {
                           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                  (c >= '0' && c <= '9');
                       });
}

// A journal found beside the list, held locked.
struct TFoundJournal {
    std::string Path;
    int Fd = -1;
    timespec Modified{};
    std::string Bytes;
    TJournalContent Content;
};

// Reads a whole journal; false when that fails.
bool ReadWhole(int fd, off_t size, std::string& bytes) {
    bytes.resize(static_cast<std::size_t>(size));
    return size == 0 || JournalReadAt(fd, bytes.data(), bytes.size(), 0);
}

// Keeps a journal by the .bak rule: under the first free name of "<list>.journal.bak",
// ".bak2", ... Gives the kept path, or an empty one when no name could be taken.
std::string KeepJournal(const std::string& path, const std::string& listPath) {
    for (int n = 1; n <= kMaxKeptNames; ++n) {
        const std::string kept =
            listPath + ".journal.bak" + (n == 1 ? std::string() : std::to_string(n));
        if (JournalLink(path, kept) == 0) {
            JournalUnlink(path);
            return kept;
        }
        if (errno == EEXIST)
            continue;
        // No hard links here: a rename that takes no name already taken.
        if (JournalRenameNew(path, kept) == 0)
            return kept;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

bool TListFileState::SameText(const TListFileState& other) const {
    if (Kind != other.Kind || Kind == TKind::Nothing)
        return false;
    if (Kind != TKind::Read)
        return true;
    return Size == other.Size && Checksum == other.Checksum && Loaded == other.Loaded;
}

std::string EncodeJournalHeader(const TListFileState& base, std::string_view listName) {
    listName = listName.substr(0, kMaxJournalName);
    std::string header(kMagic, sizeof kMagic);
    PutState(header, base);
    Put<std::uint16_t>(header, static_cast<std::uint16_t>(listName.size()));
    Put<std::uint16_t>(header, 0);
    header.append(listName);
    Put<std::uint32_t>(header, Crc32c(0, header));
    return header;
}

std::string EncodeEditsRecord(std::string_view edits) {
    return Frame(TRecordKind::Edits, edits);
}

std::string EncodeSavedRecord(const TListFileState& written) {
    std::string body;
    PutState(body, written);
    return Frame(TRecordKind::Saved, body);
}

TJournalContent ParseJournal(std::string_view bytes) {
    TJournalContent content;
    // A header cut short: the journal was being made. Only what a header can begin with
    // counts as that; anything else is not ours.
    const std::size_t magicSeen = std::min(bytes.size(), sizeof kMagic);
    if (bytes.substr(0, magicSeen) != std::string_view(kMagic, magicSeen))
        return content;
    if (bytes.size() < kJournalHeaderFixed) {
        content.Header = TJournalContent::THeader::Torn;
        return content;
    }
    const std::size_t nameLength = Get<std::uint16_t>(bytes, kJournalHeaderFixed - 4);
    if (nameLength > kMaxJournalName)
        return content;
    const std::size_t headerLength = kJournalHeaderFixed + nameLength + kChecksumBytes;
    if (bytes.size() < headerLength) {
        content.Header = TJournalContent::THeader::Torn;
        return content;
    }
    if (Crc32c(0, bytes.substr(0, headerLength - kChecksumBytes)) !=
            Get<std::uint32_t>(bytes, headerLength - kChecksumBytes) ||
        !GetState(bytes, sizeof kMagic, content.Base))
        return content;
    content.Header = TJournalContent::THeader::Whole;
    content.ListName = std::string(bytes.substr(kJournalHeaderFixed, nameLength));

    std::size_t at = headerLength;
    content.WholeLength = at;
    while (bytes.size() - at >= kFrameBytes) {
        const std::uint32_t length = Get<std::uint32_t>(bytes, at);
        if (length == 0 || length > kMaxJournalRecord || length > bytes.size() - at - kFrameBytes)
            break;
        const std::string_view payload = bytes.substr(at + kFrameBytes, length);
        if (Crc32c(Crc32c(0, bytes.substr(at, 4)), payload) != Get<std::uint32_t>(bytes, at + 4))
            break;
        const auto kind = static_cast<TRecordKind>(payload[0]);
        TListFileState saved;
        if (kind == TRecordKind::Edits) {
            content.Edits.push_back(payload.substr(1));
            content.SavedAs.reset();
        } else if (kind == TRecordKind::Saved && payload.size() == 1 + kStateBytes &&
                   GetState(payload, 1, saved)) {
            content.SavedAs = saved;
        } else {
            break;
        }
        at += kFrameBytes + length;
        content.WholeLength = at;
    }
    return content;
}

TSessionJournal::TSessionJournal(std::string listPath) : m_listPath(std::move(listPath)) {}

TSessionJournal::~TSessionJournal() {
    Close();
}

void TSessionJournal::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_end = 0;
}

std::string TSessionJournal::Path() const {
    return m_path.empty() ? m_listPath + ".journal-\xE2\x80\xA6" : m_path;
}

TJournalRecovery TSessionJournal::Recover(const TListFileState& loaded) {
    m_base = loaded;
    TJournalRecovery recovery;
    const std::string folder = FolderOfPath(m_listPath);
    const std::string prefix = NameOfPath(m_listPath) + ".journal-";

    std::vector<TFoundJournal> found;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (!IsJournalName(entry->d_name, prefix))
                continue;
            TFoundJournal journal;
            journal.Path = folder + entry->d_name;
            journal.Fd = JournalOpen(journal.Path, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
            if (journal.Fd < 0)
                continue;
            struct stat opened, named;
            // A journal another running copy holds is left alone; so is one whose name has
            // gone to another file since it was opened.
            if (::fstat(journal.Fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
                JournalLock(journal.Fd) != 0 || ::lstat(journal.Path.c_str(), &named) != 0 ||
                !SameInode(opened, named) || !ReadWhole(journal.Fd, opened.st_size, journal.Bytes)) {
                ::close(journal.Fd);
                continue;
            }
            journal.Modified = opened.st_mtim;
            found.push_back(std::move(journal));
        }
        ::closedir(dir);
    }

    // Of several journals over the same text, the one written last is what the user saw last.
    std::sort(found.begin(), found.end(), [](const TFoundJournal& a, const TFoundJournal& b) {
        if (a.Modified.tv_sec != b.Modified.tv_sec)
            return a.Modified.tv_sec > b.Modified.tv_sec;
        if (a.Modified.tv_nsec != b.Modified.tv_nsec)
            return a.Modified.tv_nsec > b.Modified.tv_nsec;
        return a.Path < b.Path;
    });
    TFoundJournal* adopted = nullptr;
    for (TFoundJournal& journal : found) {
        journal.Content = ParseJournal(journal.Bytes);
        const TJournalContent& content = journal.Content;
        const bool whole = content.Header == TJournalContent::THeader::Whole;
        // Nothing to bring back: a journal being made when its copy was killed, one without
        // a whole record of edits, or one whose save is the text in the file now.
        if (content.Header == TJournalContent::THeader::Torn || (whole && content.Edits.empty()) ||
            (whole && content.SavedAs && content.SavedAs->SameText(loaded))) {
            JournalUnlink(journal.Path);
        } else if (whole && !adopted && content.Base.SameText(loaded)) {
            adopted = &journal;
            continue;
        } else {
            const std::string kept = KeepJournal(journal.Path, m_listPath);
            if (!kept.empty())
                recovery.Kept.push_back(kept);
        }
        ::close(journal.Fd);
        journal.Fd = -1;
    }

    if (adopted) {
        // Records go on after the last whole one: a torn end is cut off first.
        const std::size_t whole = adopted->Content.WholeLength;
        if (whole < adopted->Bytes.size() &&
            (JournalTruncate(adopted->Fd, static_cast<off_t>(whole)) != 0 ||
             JournalDataSync(adopted->Fd) != 0)) {
            // It cannot be written: replayed all the same, then kept, and this copy starts
            // a journal of its own.
            const std::string kept = KeepJournal(adopted->Path, m_listPath);
            if (!kept.empty())
                recovery.Kept.push_back(kept);
            ::close(adopted->Fd);
            m_base = TListFileState::None();
        } else {
            m_fd = adopted->Fd;
            m_path = adopted->Path;
            m_end = whole;
            m_nameOnDisk = true;
            recovery.Adopted = adopted->Path;
        }
        recovery.Bytes = std::move(adopted->Bytes);
        // The views are taken anew: the bytes have moved.
        recovery.Edits = ParseJournal(recovery.Bytes).Edits;
    }
    return recovery;
}

bool TSessionJournal::Create() {
    std::string pattern;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        if (attempt == kMaxJournalAttempts)
            return false;
        pattern = m_listPath + ".journal-XXXXXX";
        fd = JournalMakeUnique(pattern);
        if (fd < 0)
            return false;
        // Another copy's start may remove the new, still empty file before the lock is
        // taken: then the locked file is no longer the one the name leads to.
        struct stat locked, named;
        if (JournalLock(fd) != 0 || ::fstat(fd, &locked) != 0 ||
            ::lstat(pattern.c_str(), &named) != 0 || !SameInode(locked, named)) {
            ::close(fd);
            fd = -1;
        }
    }
    m_fd = fd;
    m_path = pattern;
    m_end = 0;
    m_nameOnDisk = false;
    // The header goes out with the first records, in one write.
    m_unwritten.insert(0, EncodeJournalHeader(m_base, NameOfPath(m_listPath)));
    return true;
}

bool TSessionJournal::WriteOut() {
    if (m_fd < 0 && !Create())
        return false;
    if (JournalWriteAt(m_fd, m_unwritten.data(), m_unwritten.size(), static_cast<off_t>(m_end)) &&
        JournalDataSync(m_fd) == 0) {
        if (!m_nameOnDisk) {
            JournalSyncFolder(FolderOfPath(m_listPath));
            m_nameOnDisk = true;
        }
        m_end += m_unwritten.size();
        m_unwritten.clear();
        return true;
    }
    // What part of it went out is cut off again: the file ends with whole records.
    JournalTruncate(m_fd, static_cast<off_t>(m_end));
    return false;
}

bool TSessionJournal::AppendEdits(std::string_view edits) {
    m_unwritten += EncodeEditsRecord(edits);
    return WriteOut();
}

std::string TSessionJournal::KeepCurrent() {
    std::string kept;
    if (m_fd >= 0)
        kept = KeepJournal(m_path, m_listPath);
    Close();
    m_unwritten.clear();
    m_base = TListFileState::None();
    return kept;
}

void TSessionJournal::SaveStarting(const TListFileState& written) {
    if (m_fd < 0)
        return;
    m_unwritten += EncodeSavedRecord(written);
    WriteOut();
}

void TSessionJournal::Saved(const TListFileState& written) {
    if (m_fd >= 0)
        JournalUnlink(m_path);
    Close();
    m_unwritten.clear();
    m_base = written;
}
