#pragma once
// Reads another stream ahead in large pieces, so that a reader asking for a few kilobytes at
// a time costs few system calls. Seeking works as on the stream itself; on release the
// stream stands right after the last byte read through this one.
#include "persist/stream/TStream.h"

#include <memory>

class TReadAhead : public TStream {
public:
    static constexpr std::int64_t kPieceSize = std::int64_t{1} << 20;

    explicit TReadAhead(TStream& stream);
    ~TReadAhead() override;
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    // Accepts nothing: it only reads.
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return m_stream.Size(); }
    bool ReadsCheaply() override { return true; }

private:
    // Gives the stream back the bytes read ahead but not consumed.
    void DropAhead();

    TStream& m_stream;
    std::unique_ptr<char[]> m_buffer;
    std::int64_t m_position = 0; // next byte in the buffer
    std::int64_t m_end = 0;      // bytes in the buffer
};
