#include "base/SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/file.h>
#include <unistd.h>

namespace {

const TSystemCalls kReal{
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    [](char* pattern, int flags) { return ::mkostemp(pattern, flags); },
    [](int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); },
    [](int fd, void* buffer, size_t count, off_t offset) {
        return ::pread(fd, buffer, count, offset);
    },
    [](int fd, const void* buffer, size_t count) { return ::write(fd, buffer, count); },
    [](int fd, const void* buffer, size_t count, off_t offset) {
        return ::pwrite(fd, buffer, count, offset);
    },
    [](int fd, off_t length) { return ::ftruncate(fd, length); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::fdatasync(fd); },
    [](const char* from, const char* to) { return ::rename(from, to); },
    [](const char* from, const char* to) {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    },
    [](const char* from, const char* to) {
        return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
    },
    [](const char* path) { return ::unlink(path); },
    [](int fd, int operation) { return ::flock(fd, operation); },
};

TSystemCalls g_calls = kReal;

// The call again while a signal interrupted it before it did anything.
template <typename F> auto Retried(F&& call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

} // namespace

TSystemCalls& SystemCalls() {
    return g_calls;
}

const TSystemCalls& RealSystemCalls() {
    return kReal;
}

namespace Sys {
int Open(const char* path, int flags, mode_t mode) {
    return Retried([&] { return g_calls.Open(path, flags, mode); });
}
int MakeTemporary(char* pattern, int flags) {
    return Retried([&] { return g_calls.MakeTemporary(pattern, flags); });
}
ssize_t Read(int fd, void* buffer, size_t count) {
    return Retried([&] { return g_calls.Read(fd, buffer, count); });
}
ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) {
    return Retried([&] { return g_calls.ReadAt(fd, buffer, count, offset); });
}
ssize_t Write(int fd, const void* buffer, size_t count) {
    return Retried([&] { return g_calls.Write(fd, buffer, count); });
}
ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) {
    return Retried([&] { return g_calls.WriteAt(fd, buffer, count, offset); });
}
int Truncate(int fd, off_t length) {
    return Retried([&] { return g_calls.Truncate(fd, length); });
}
int Fsync(int fd) {
    return Retried([&] { return g_calls.Fsync(fd); });
}
int Fdatasync(int fd) {
    return Retried([&] { return g_calls.Fdatasync(fd); });
}
int Rename(const char* from, const char* to) {
    return Retried([&] { return g_calls.Rename(from, to); });
}
int RenameNoReplace(const char* from, const char* to) {
    return Retried([&] { return g_calls.RenameNoReplace(from, to); });
}
int Link(const char* from, const char* to) {
    return Retried([&] { return g_calls.Link(from, to); });
}
int Unlink(const char* path) {
    return Retried([&] { return g_calls.Unlink(path); });
}
int Flock(int fd, int operation) {
    return Retried([&] { return g_calls.Flock(fd, operation); });
}
} // namespace Sys
