#pragma once
// A stream over an open file descriptor, which it closes when it is released, and the
// failures of files that cannot be opened or created.
#include "persist/stream/TStream.h"

#include <string_view>

// EFOpenError "Datei %s kann nicht geöffnet werden" and EFCreateError "Datei %s kann nicht
// erstellt werden" with the path, which the file system gives in UTF-8 and the message
// holds in Windows-1252.
[[noreturn]] void RaiseOpenError(std::string_view path);
[[noreturn]] void RaiseCreateError(std::string_view path);

class TFileStream : public TStream {
public:
    explicit TFileStream(int fd) : m_fd(fd) {}
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // A read the system fails raises EReadError "Stream-Read-Fehler"; fewer bytes than asked
    // for only at the end of the file.
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

    int Handle() const { return m_fd; }
    // Closes the descriptor now; false when close reported a failure.
    bool Close();

private:
    int m_fd;
};
