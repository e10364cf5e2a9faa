#pragma once
// The system calls that files are read, written, flushed, renamed, linked, removed and
// locked with, in one table: the gift list file, its replacement and wkx's files all go
// through it, so that a test can make any one call fail and see that nothing is lost. A
// call interrupted by a signal before it did anything (EINTR) is retried here, once for
// all callers.
//
// A new caller adds its call as one entry of TSystemCalls, its default in SystemCalls.cpp
// and one function below that goes through the table.
#include <fcntl.h>
#include <sys/types.h>

struct TSystemCalls {
    int (*Open)(const char* path, int flags, mode_t mode);
    // mkostemp: creates a new file from a name ending in "XXXXXX".
    int (*MakeTemporary)(char* pattern, int flags);
    ssize_t (*Read)(int fd, void* buffer, size_t count);
    ssize_t (*ReadAt)(int fd, void* buffer, size_t count, off_t offset);
    ssize_t (*Write)(int fd, const void* buffer, size_t count);
    ssize_t (*WriteAt)(int fd, const void* buffer, size_t count, off_t offset);
    int (*Truncate)(int fd, off_t length);
    int (*Fsync)(int fd);
    int (*Fdatasync)(int fd);
    int (*Rename)(const char* from, const char* to);
    // renameat2 with RENAME_NOREPLACE: fails with EEXIST where `to` exists.
    int (*RenameNoReplace)(const char* from, const char* to);
    // linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW): from may be a
    // /proc/self/fd/N name.
    int (*Link)(const char* from, const char* to);
    int (*Unlink)(const char* path);
    int (*Flock)(int fd, int operation);
};

// The table every call below goes through. Tests change entries and put the table back.
TSystemCalls& SystemCalls();
// The table of the real calls.
const TSystemCalls& RealSystemCalls();

namespace Sys {
int Open(const char* path, int flags, mode_t mode = 0);
int MakeTemporary(char* pattern, int flags);
ssize_t Read(int fd, void* buffer, size_t count);
ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset);
ssize_t Write(int fd, const void* buffer, size_t count);
ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset);
int Truncate(int fd, off_t length);
int Fsync(int fd);
int Fdatasync(int fd);
int Rename(const char* from, const char* to);
int RenameNoReplace(const char* from, const char* to);
int Link(const char* from, const char* to);
int Unlink(const char* path);
int Flock(int fd, int operation);
} // namespace Sys
