#include "ToolFiles.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/Win1252.h"
#include "persist/TMemoryStream.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsStandard(std::string_view path) {
    return path == "-";
}

std::string ShownPath(std::string_view path) {
    return Utf8ToWin1252(path);
}

[[noreturn]] void RaiseCreateError(std::string_view path) {
    throw EFCreateError(FormatMessage(Msg::FCreateError, ShownPath(path)));
}

// Writes all bytes to the descriptor; false on a failure.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// The file that writing to path replaces: the target of a symbolic link, so that the
// link stays a link.
std::string ReplacedFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
            return resolved;
    }
    return path;
}

// The permissions a new file gets: those of the file it replaces, else 0666 less umask.
mode_t NewFileMode(const std::string& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void ReadWholeInput(std::string_view path, TMemoryStream& into) {
    int fd = STDIN_FILENO;
    if (!IsStandard(path)) {
        fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0)
            throw EFOpenError(FormatMessage(Msg::FOpenError, ShownPath(path)));
    }
    into.Clear();
    char buffer[65536];
    bool failed = false;
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failed = true;
        if (got <= 0)
            break;
        try {
            into.WriteBuffer(buffer, got);
        } catch (...) {
            if (fd != STDIN_FILENO)
                ::close(fd);
            throw;
        }
    }
    if (fd != STDIN_FILENO)
        ::close(fd);
    if (failed)
        throw EReadError(std::string(Msg::ReadError));
    into.SetPosition(0);
}

void WriteWholeOutput(std::string_view path, std::string_view bytes) {
    if (IsStandard(path)) {
        if (!WriteAll(STDOUT_FILENO, bytes))
            throw EWriteError(std::string(Msg::WriteError));
        return;
    }
    const std::string target = ReplacedFile(std::string(path));
    const std::string::size_type slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "." + name + ".wkx-XXXXXX";
    const mode_t mode = NewFileMode(target);
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        RaiseCreateError(path);
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        throw EWriteError(std::string(Msg::WriteError));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        RaiseCreateError(path);
    }
}

void PrintFailure(std::string_view message) {
    const std::string line = "wkx: " + Win1252ToUtf8(ErrorBoxText(message)) + "\n";
    WriteAll(STDERR_FILENO, line);
}
