#pragma once
// A growable byte buffer with a size and a position. Its capacity grows in steps of
// 8192 bytes; when memory for a larger capacity is not available a write raises
// EStreamError "Expandieren des Speicher-Stream wegen Speichermangel nicht möglich".
#include "persist/stream/TStream.h"

#include <cstddef>
#include <string>
#include <string_view>

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return m_size; }

    // Sets the size, growing the capacity as needed; the position is kept unless it
    // lies beyond the new size.
    void SetSize(std::int64_t size);
    // Releases the memory; size and position become 0.
    void Clear();

    const char* Memory() const { return m_memory; }
    char* Memory() { return m_memory; }
    std::int64_t Capacity() const { return m_capacity; }
    std::string_view View() const { return {m_memory, static_cast<std::size_t>(m_size)}; }

private:
    void SetCapacity(std::int64_t capacity);

    char* m_memory = nullptr;
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
    std::int64_t m_capacity = 0;
};
