#include "support/FailingCalls.h"

#include "base/Failures.h"
#include "base/SystemCalls.h"

#include <cerrno>

namespace {

int g_failAt = 0;
int g_calls = 0;
std::string g_failed;

// True when this call is the one to fail; errno is set then.
bool FailsNow(const char* name) {
    if (++g_calls != g_failAt)
        return false;
    g_failed = name;
    errno = EIO;
    return true;
}

const TSystemCalls& Real() {
    return RealSystemCalls();
}

} // namespace

TFailingCalls::TFailingCalls(int failAt) {
    g_failAt = failAt;
    g_calls = 0;
    g_failed.clear();
    TSystemCalls& calls = SystemCalls();
    calls.Open = [](const char* path, int flags, mode_t mode) {
        return FailsNow("open") ? -1 : Real().Open(path, flags, mode);
    };
    calls.MakeTemporary = [](char* pattern, int flags) {
        return FailsNow("mkostemp") ? -1 : Real().MakeTemporary(pattern, flags);
    };
    calls.Read = [](int fd, void* buffer, size_t count) -> ssize_t {
        return FailsNow("read") ? -1 : Real().Read(fd, buffer, count);
    };
    calls.ReadAt = [](int fd, void* buffer, size_t count, off_t offset) -> ssize_t {
        return FailsNow("pread") ? -1 : Real().ReadAt(fd, buffer, count, offset);
    };
    calls.Write = [](int fd, const void* buffer, size_t count) -> ssize_t {
        return FailsNow("write") ? -1 : Real().Write(fd, buffer, count);
    };
    calls.WriteAt = [](int fd, const void* buffer, size_t count, off_t offset) -> ssize_t {
        return FailsNow("pwrite") ? -1 : Real().WriteAt(fd, buffer, count, offset);
    };
    calls.Truncate = [](int fd, off_t length) {
        return FailsNow("ftruncate") ? -1 : Real().Truncate(fd, length);
    };
    calls.Fsync = [](int fd) { return FailsNow("fsync") ? -1 : Real().Fsync(fd); };
    calls.Fdatasync = [](int fd) { return FailsNow("fdatasync") ? -1 : Real().Fdatasync(fd); };
    calls.Rename = [](const char* from, const char* to) {
        return FailsNow("rename") ? -1 : Real().Rename(from, to);
    };
    calls.RenameNoReplace = [](const char* from, const char* to) {
        return FailsNow("renameat2") ? -1 : Real().RenameNoReplace(from, to);
    };
    calls.Link = [](const char* from, const char* to) {
        return FailsNow("link") ? -1 : Real().Link(from, to);
    };
    calls.Unlink = [](const char* path) { return FailsNow("unlink") ? -1 : Real().Unlink(path); };
    calls.Flock = [](int fd, int operation) {
        return FailsNow("flock") ? -1 : Real().Flock(fd, operation);
    };
}

TFailingCalls::~TFailingCalls() {
    SystemCalls() = RealSystemCalls();
}

int TFailingCalls::Calls() const {
    return g_calls;
}

const std::string& TFailingCalls::Failed() const {
    return g_failed;
}

TFailedRun RunWithCallFailing(int n, const std::function<void()>& body) {
    TFailedRun run;
    TFailingCalls failing(n);
    try {
        body();
    } catch (const Exception& e) {
        run.Message = e.Message();
    }
    run.Failed = failing.Failed();
    return run;
}

int CountCalls(const std::function<void()>& body) {
    TFailingCalls counting(0);
    body();
    return counting.Calls();
}
