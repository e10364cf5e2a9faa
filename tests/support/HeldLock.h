#pragma once
// Another process holding an exclusive flock on a file, as a second running copy of the
// program does while it reads or writes the file, until the object is destroyed.
#include <filesystem>
#include <sys/types.h>

class THeldLock {
public:
    // Returns once the other process holds the lock; throws when it cannot take it.
    explicit THeldLock(const std::filesystem::path& path);
    ~THeldLock();
    THeldLock(const THeldLock&) = delete;
    THeldLock& operator=(const THeldLock&) = delete;

private:
    void Release();

    pid_t m_pid = -1;
    int m_release = -1; // closing it lets the other process end
};
