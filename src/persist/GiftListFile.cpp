#include "persist/GiftListFile.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/Win1252.h"
#include "persist/RecordText.h"
#include "persist/TFileStream.h"
#include "persist/TMemoryStream.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string MessagePath(const std::string& path) {
    return Utf8ToWin1252(path);
}

[[noreturn]] void RaiseOpen(const std::string& path) {
    throw EFOpenError(FormatMessage(Msg::FOpenError, MessagePath(path)));
}

[[noreturn]] void RaiseCreate(const std::string& path) {
    throw EFCreateError(FormatMessage(Msg::FCreateError, MessagePath(path)));
}

[[noreturn]] void RaiseWrite() {
    throw EWriteError(std::string(Msg::WriteError));
}

// Closes a descriptor at the end of a scope unless it was released.
class TFd {
public:
    explicit TFd(int fd = -1) : m_fd(fd) {}
    ~TFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Removes a temporary file at the end of a scope unless it was kept.
class TTempFile {
public:
    explicit TTempFile(std::string path) : m_path(std::move(path)) {}
    ~TTempFile() {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    const std::string& Path() const { return m_path; }
    void Keep() { m_path.clear(); }

private:
    std::string m_path;
};

std::string FolderPart(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The file that a save must replace: the target of a symbolic link (which stays a link),
// else the path itself.
std::string ReplacementTarget(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        std::vector<char> buffer(PATH_MAX + 1);
        ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size() - 1);
        if (length <= 0)
            return target;
        std::string link(buffer.data(), static_cast<std::size_t>(length));
        target = link.front() == '/' ? link : FolderPart(target) + link;
    }
    return target;
}

mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool CopyFileTo(int sourceFd, const std::string& destination, mode_t mode) {
    TFd out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (out.Get() < 0)
        return false;
    if (::lseek(sourceFd, 0, SEEK_SET) != 0)
        return false;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(sourceFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::unlink(destination.c_str());
            return false;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out.Get(), buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                ::unlink(destination.c_str());
                return false;
            }
            done += put;
        }
    }
    if (::fsync(out.Get()) != 0 || ::close(out.Release()) != 0) {
        ::unlink(destination.c_str());
        return false;
    }
    return true;
}

// Keeps the current file as "<name>.bak", ".bak2", ... beside it: a hard link where the
// file system allows one, else a copy.
bool KeepCopy(const std::string& target, int targetFd, mode_t mode) {
    for (int n = 1; n < 1000; ++n) {
        std::string backup = target + ".bak" + (n == 1 ? std::string() : std::to_string(n));
        if (::link(target.c_str(), backup.c_str()) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        struct stat info;
        if (::lstat(backup.c_str(), &info) == 0)
            continue;
        return CopyFileTo(targetFd, backup, mode);
    }
    return false;
}

void SyncFolder(const std::string& folder) {
    // Best effort: the rename is done; some file systems cannot flush a folder.
    TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

} // namespace

std::string FolderOfPath(const std::string& executablePath) {
    std::size_t slash = executablePath.rfind('/');
    if (slash == std::string::npos)
        return "./";
    std::string folder = executablePath.substr(0, slash);
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder + "/";
}

std::string ExecutableFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return "./";
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    return FolderOfPath(path);
}

TGiftListFile::TGiftListFile(std::function<std::string()> folderOfExecutable)
    : m_folderOfExecutable(std::move(folderOfExecutable)) {}

bool TGiftListFile::LoadGiftList(TComponent& list) {
    if (!m_dataDirSet) {
        m_dataDir = m_folderOfExecutable();
        m_dataDirSet = true;
    }
    const std::string path = FilePath();

    // Present: an entry of that name that is not a folder (a dangling link is present and
    // then fails to open).
    struct stat entry;
    if (::lstat(path.c_str(), &entry) != 0)
        return false;
    struct stat followed;
    if (S_ISDIR(entry.st_mode) || (S_ISLNK(entry.st_mode) && ::stat(path.c_str(), &followed) == 0 &&
                                   S_ISDIR(followed.st_mode)))
        return false;

    // Non-blocking, so that a FIFO of that name cannot hang the start; only a regular file
    // is read. The exclusive lock keeps a second copy from writing it meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        RaiseOpen(path);
    TFileStream file(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        RaiseOpen(path);

    try {
        LoadRecordFromText(file, list);
    } catch (...) {
        m_keepUnreadFile = true;
        throw;
    }
    // The reader leaves the file at the first token after the root's end: text there was
    // ignored, so the file is kept before it is replaced.
    if (file.Position() < file.Size())
        m_keepUnreadFile = true;
    return true;
}

void TGiftListFile::SaveGiftList(TComponent& list) {
    if (!m_dataDirSet) {
        m_dataDir = m_folderOfExecutable();
        m_dataDirSet = true;
    }
    const std::string path = FilePath();
    const std::string target = ReplacementTarget(path);
    const std::string folder = FolderPart(target);

    // The old file must be one the user may write, and no other copy may hold it.
    mode_t mode = NewFileMode();
    TFd old;
    struct stat info;
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            RaiseCreate(path);
        old.Reset(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat opened;
        if (old.Get() < 0 || ::fstat(old.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            ::flock(old.Get(), LOCK_EX | LOCK_NB) != 0)
            RaiseCreate(path);
        mode = opened.st_mode & 07777;
    } else if (errno != ENOENT) {
        RaiseCreate(path);
    }

    std::string pattern = target + ".tmp-XXXXXX";
    int tempFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (tempFd < 0)
        RaiseCreate(path);
    TTempFile temp(pattern);
    {
        TFileStream out(tempFd);
        if (::fchmod(tempFd, mode) != 0)
            RaiseCreate(path);
        SaveRecordAsText(list, out);
        if (::fsync(tempFd) != 0)
            RaiseWrite();
        if (!out.Close())
            RaiseWrite();
    }

    if (m_keepUnreadFile && old.Get() >= 0) {
        TFd reader(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
        if (reader.Get() < 0 || !KeepCopy(target, reader.Get(), mode))
            RaiseCreate(path);
    }
    if (::rename(temp.Path().c_str(), target.c_str()) != 0)
        RaiseCreate(path);
    temp.Keep();
    m_keepUnreadFile = false;
    SyncFolder(folder);
}
