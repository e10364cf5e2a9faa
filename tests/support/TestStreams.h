#pragma once
// Streams that misbehave on purpose, for the failure paths of readers and writers, and the
// bytes a writer produces.
#include "persist/stream/TMemoryStream.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

class TWriter;

// The bytes that put writes through a writer with the program's buffer size.
std::string Written(const std::function<void(TWriter&)>& put);

// A memory stream holding the given bytes, positioned at their start.
class TBytesStream : public TMemoryStream {
public:
    explicit TBytesStream(std::string_view bytes) {
        Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        SetPosition(0);
    }
};

// A memory stream that accepts only the first `limit` bytes written to it in all; every
// later write is cut short, as a full disk would.
class TFullDiskStream : public TMemoryStream {
public:
    explicit TFullDiskStream(std::int64_t limit) : m_limit(limit) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override;

private:
    std::int64_t m_limit;
    std::int64_t m_written = 0;
};

// A stream over fixed bytes that delivers at most `chunk` bytes per read, to exercise
// buffer refills at every boundary.
class TTrickleStream : public TMemoryStream {
public:
    TTrickleStream(std::string_view bytes, std::int64_t chunk);
    std::int64_t Read(void* buffer, std::int64_t count) override;

private:
    std::int64_t m_chunk;
};

// A memory stream that runs a function before every write, to look at the program's state
// while a writer hands its bytes over.
class TWatchedStream : public TMemoryStream {
public:
    explicit TWatchedStream(std::function<void()> beforeWrite)
        : m_beforeWrite(std::move(beforeWrite)) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        m_beforeWrite();
        return TMemoryStream::Write(buffer, count);
    }

private:
    std::function<void()> m_beforeWrite;
};
