#pragma once
// A growable byte buffer with a size and a position. Its capacity grows in steps of
// 8192 bytes; when memory for a larger capacity is not available a write raises
// EStreamError "Expandieren des Speicher-Stream wegen Speichermangel nicht möglich".
// The memory behind the capacity grows geometrically.
#include "persist/stream/TMemoryView.h"

#include <cstddef>
#include <string>
#include <string_view>

class TMemoryStream : public TMemoryView {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;

    std::int64_t Write(const void* buffer, std::int64_t count) override;

    // Sets the size, growing the capacity as needed; the position is kept unless it
    // lies beyond the new size.
    void SetSize(std::int64_t size) override;
    // Releases the memory; size and position become 0.
    void Clear();
    // Makes room for count (> 0) bytes at the position as a write of them would (failing the
    // same way), moves the position past them and returns where they go: the caller fills
    // them in place. The position must not be negative.
    char* Extend(std::int64_t count);
    // Extend, where the position is not negative.
    char* RoomInPlace(std::int64_t count) override {
        return m_position >= 0 ? Extend(count) : nullptr;
    }
    // Sets aside memory for a stream expected to grow to about bytes, so that it is not
    // copied while it grows; size, position and capacity stay. Best effort: without the
    // memory, nothing changes.
    void Reserve(std::int64_t bytes);

    const char* Memory() const { return m_memory; }
    char* Memory() { return m_memory; }
    std::int64_t Capacity() const { return m_capacity; }
    // The memory behind the stream: at least the capacity.
    std::int64_t Reserved() const { return m_allocated; }
    std::string_view View() const { return {m_memory, static_cast<std::size_t>(m_size)}; }

private:
    void SetCapacity(std::int64_t capacity);

    char* m_memory = nullptr; // the bytes of the view, owned
    std::int64_t m_capacity = 0;
    std::int64_t m_allocated = 0; // the memory's size, at least the capacity
};
