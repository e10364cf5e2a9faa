#pragma once
// The system calls that files and folders are looked at, read, written, flushed, renamed,
// linked, removed and locked with, in one table: the gift list file, the files beside it and
// wkx's files all go through it, so that a test can make any one call fail and see that
// nothing is lost. Each entry names its call and holds the real one; a call interrupted by a
// signal before it did anything (EINTR) is retried here, once for all callers.
//
// Outside the table stay calls whose failure no caller can act on or that cannot fail on a
// descriptor the program holds: close (on Linux the descriptor is gone whatever it reports,
// so it is never retried; the one close whose result counts follows an fsync that reports
// what it could), readdir and closedir, lseek, fcntl, fchmod and fchown on a file just made,
// sync_file_range (a hint), umask and access (questions, not changes).
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <type_traits>
#include <unistd.h>

namespace Sys {

// Asked before every call with the call's name: 0 lets the call be made, any other value is
// the errno the call fails with instead. Only tests set one; nullptr: none.
using TFaultHook = int (*)(const char* call);
void SetFaultHook(TFaultHook hook);
TFaultHook FaultHook();

// One entry of the table: the call's name (as tests name it) and the real call.
template <typename R, typename... A> struct TCall {
    const char* Name;
    R (*Real)(A...);

    R operator()(A... args) const {
        for (;;) {
            R result;
            if (const int fault = Fault()) {
                errno = fault;
                result = Failure();
            } else {
                result = Real(args...);
            }
            if (!Failed(result) || errno != EINTR)
                return result;
        }
    }

private:
    int Fault() const {
        const TFaultHook hook = FaultHook();
        return hook ? hook(Name) : 0;
    }
    static R Failure() {
        if constexpr (std::is_pointer_v<R>)
            return nullptr;
        else
            return R(-1);
    }
    static bool Failed(R result) {
        if constexpr (std::is_pointer_v<R>)
            return result == nullptr;
        else
            return result < 0;
    }
};

inline constexpr TCall<int, const char*, int, mode_t> Open{
    .Name = "open",
    .Real = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }};
// Creates a new file from a name ending in "XXXXXX".
inline constexpr TCall<int, char*, int> MakeTemporary{
    .Name = "mkostemp",
    .Real = [](char* pattern, int flags) { return ::mkostemp(pattern, flags); }};
inline constexpr TCall<ssize_t, int, void*, size_t> Read{
    .Name = "read",
    .Real = [](int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }};
inline constexpr TCall<ssize_t, int, void*, size_t, off_t> ReadAt{
    .Name = "pread", .Real = [](int fd, void* buffer, size_t count, off_t offset) {
        return ::pread(fd, buffer, count, offset);
    }};
inline constexpr TCall<ssize_t, int, const void*, size_t> Write{
    .Name = "write",
    .Real = [](int fd, const void* buffer, size_t count) { return ::write(fd, buffer, count); }};
inline constexpr TCall<ssize_t, int, const void*, size_t, off_t> WriteAt{
    .Name = "pwrite", .Real = [](int fd, const void* buffer, size_t count, off_t offset) {
        return ::pwrite(fd, buffer, count, offset);
    }};
inline constexpr TCall<int, int, off_t> Truncate{
    .Name = "ftruncate", .Real = [](int fd, off_t length) { return ::ftruncate(fd, length); }};
inline constexpr TCall<int, int> Fsync{.Name = "fsync", .Real = [](int fd) { return ::fsync(fd); }};
inline constexpr TCall<int, int> Fdatasync{.Name = "fdatasync",
                                           .Real = [](int fd) { return ::fdatasync(fd); }};
inline constexpr TCall<int, const char*, const char*> Rename{
    .Name = "rename", .Real = [](const char* from, const char* to) { return ::rename(from, to); }};
// Fails with EEXIST where `to` exists.
inline constexpr TCall<int, const char*, const char*> RenameNoReplace{
    .Name = "renameat2", .Real = [](const char* from, const char* to) {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    }};
// from may be a /proc/self/fd/N name: the link follows it.
inline constexpr TCall<int, const char*, const char*> Link{
    .Name = "link", .Real = [](const char* from, const char* to) {
        return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
    }};
inline constexpr TCall<int, const char*> Unlink{
    .Name = "unlink", .Real = [](const char* path) { return ::unlink(path); }};
inline constexpr TCall<int, int, int> Flock{
    .Name = "flock", .Real = [](int fd, int operation) { return ::flock(fd, operation); }};
inline constexpr TCall<int, const char*, struct stat*> Stat{
    .Name = "stat", .Real = [](const char* path, struct stat* info) { return ::stat(path, info); }};
inline constexpr TCall<int, const char*, struct stat*> Lstat{
    .Name = "lstat",
    .Real = [](const char* path, struct stat* info) { return ::lstat(path, info); }};
inline constexpr TCall<int, int, struct stat*> Fstat{
    .Name = "fstat", .Real = [](int fd, struct stat* info) { return ::fstat(fd, info); }};
inline constexpr TCall<int, const char*, mode_t> MakeFolder{
    .Name = "mkdir", .Real = [](const char* path, mode_t mode) { return ::mkdir(path, mode); }};
inline constexpr TCall<ssize_t, const char*, char*, size_t> ReadLink{
    .Name = "readlink", .Real = [](const char* path, char* buffer, size_t size) {
        return ::readlink(path, buffer, size);
    }};
inline constexpr TCall<DIR*, const char*> OpenFolder{
    .Name = "opendir", .Real = [](const char* path) { return ::opendir(path); }};

} // namespace Sys
