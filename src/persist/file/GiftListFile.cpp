#include "persist/file/GiftListFile.h"

#include "base/SystemCalls.h"
#include "persist/file/RecordText.h"
#include "persist/file/TFileReplacement.h"
#include "persist/stream/TFileStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

TGiftListFile::TGiftListFile(std::function<std::string()> folderOfExecutable)
    : m_folderOfExecutable(std::move(folderOfExecutable)) {}

void TGiftListFile::SetDataDir() {
    if (!m_dataDirSet) {
        m_dataDir = m_folderOfExecutable();
        m_dataDirSet = true;
    }
}

bool TGiftListFile::LoadGiftList(TComponent& list) {
    SetDataDir();
    const std::string path = FilePath();
    m_lastSeen = {};
    m_keepUnreadFile = false;

    // Present: an entry of that name that is not a folder (a dangling link is present and
    // then fails to open).
    struct stat entry;
    if (::lstat(path.c_str(), &entry) != 0)
        return false;
    struct stat followed;
    if (S_ISDIR(entry.st_mode) || (S_ISLNK(entry.st_mode) && ::stat(path.c_str(), &followed) == 0 &&
                                   S_ISDIR(followed.st_mode)))
        return false;
    // From here on the file is present: unless it is read completely, whatever stops the
    // load, the first save keeps it.
    m_keepUnreadFile = true;

    // Non-blocking, so that a FIFO of that name cannot hang the start; only a regular file
    // is read. The exclusive lock keeps a second copy from writing it meanwhile.
    int fd = Sys::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        RaiseOpenError(path);
    TFileStream file(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0)
        RaiseOpenError(path);
    m_lastSeen = TFileIdentity::Of(info);
    if (!S_ISREG(info.st_mode) || Sys::Flock(fd, LOCK_EX | LOCK_NB) != 0)
        RaiseOpenError(path);

    LoadRecordFromText(file, list);
    // The reader leaves the file at the first token after the root's end: text there was
    // ignored, so the file stays marked and is kept before it is replaced.
    if (file.Position() >= file.Size())
        m_keepUnreadFile = false;
    return true;
}

void TGiftListFile::SaveGiftList(TComponent& list) {
    SetDataDir();
    TFileReplacement replacement(FilePath());
    SaveRecordAsText(list, replacement.Output());
    // A file not read whole, or one that is no longer the file last read or written (another
    // copy, wkx or an editor wrote it meanwhile, or it appeared where there was none), is
    // kept before it is replaced.
    const TFileIdentity& found = replacement.Found();
    if (found.Present && (m_keepUnreadFile || found != m_lastSeen)) {
        replacement.KeepFound();
        // Kept once: a save that fails after this point does not keep it again.
        m_keepUnreadFile = false;
        m_lastSeen = found;
    }
    m_lastSeen = replacement.Commit();
}
