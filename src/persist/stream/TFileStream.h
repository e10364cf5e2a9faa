#pragma once
// A stream over an open file descriptor, which it closes when it is released.
#include "persist/stream/TStream.h"

class TFileStream : public TStream {
public:
    explicit TFileStream(int fd) : m_fd(fd) {}
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

    int Handle() const { return m_fd; }
    // Closes the descriptor now; false when close reported a failure.
    bool Close();

private:
    int m_fd;
};
