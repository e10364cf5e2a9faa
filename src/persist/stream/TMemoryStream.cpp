#include "persist/stream/TMemoryStream.h"

#include "base/Failures.h"
#include "base/MemoryAdvice.h"
#include "base/Messages.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Capacity grows in whole steps, so that a stream written byte by byte reallocates
// only once per step.
constexpr std::int64_t kMemoryDelta = 8192;
// From this size on, the memory is asked to be backed by large pages.
constexpr std::int64_t kLargeAllocation = std::int64_t{4} << 20;

[[noreturn]] void RaiseMemoryStreamError() {
    throw EStreamError(std::string(Msg::MemoryStreamError));
}

} // namespace

TMemoryStream::~TMemoryStream() {
    std::free(m_memory);
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0 || m_position < 0)
        return 0;
    std::memcpy(Extend(count), buffer, static_cast<std::size_t>(count));
    return count;
}

char* TMemoryStream::Extend(std::int64_t count) {
    std::int64_t end;
    if (__builtin_add_overflow(m_position, count, &end))
        RaiseMemoryStreamError();
    if (end > m_size) {
        if (end > m_capacity)
            SetCapacity(end);
        // A position set beyond the end leaves a gap; it reads as zero bytes.
        if (m_position > m_size)
            std::memset(m_memory + m_size, 0, static_cast<std::size_t>(m_position - m_size));
        m_size = end;
    }
    char* at = m_memory + m_position;
    m_position = end;
    return at;
}

void TMemoryStream::Reserve(std::int64_t bytes) {
    if (bytes <= m_allocated ||
        static_cast<std::uint64_t>(bytes) > std::numeric_limits<std::size_t>::max())
        return;
    void* memory = std::realloc(m_memory, static_cast<std::size_t>(bytes));
    if (memory == nullptr)
        return;
    if (bytes >= kLargeAllocation)
        AdviseLargePages(memory, static_cast<std::size_t>(bytes));
    m_memory = static_cast<char*>(memory);
    m_bytes = m_memory;
    m_allocated = bytes;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0)
        size = 0;
    std::int64_t oldSize = m_size;
    SetCapacity(size);
    if (size > oldSize)
        std::memset(m_memory + oldSize, 0, static_cast<std::size_t>(size - oldSize));
    m_size = size;
    if (m_position > size)
        m_position = size;
}

void TMemoryStream::Clear() {
    std::free(m_memory);
    m_memory = nullptr;
    m_bytes = nullptr;
    m_size = 0;
    m_position = 0;
    m_capacity = 0;
    m_allocated = 0;
}

void TMemoryStream::SetCapacity(std::int64_t capacity) {
    if (capacity > std::numeric_limits<std::int64_t>::max() - (kMemoryDelta - 1))
        RaiseMemoryStreamError();
    capacity = (capacity + kMemoryDelta - 1) / kMemoryDelta * kMemoryDelta;
    if (capacity == m_capacity)
        return;
    if (capacity == 0) {
        std::free(m_memory);
        m_memory = nullptr;
        m_bytes = nullptr;
        m_capacity = 0;
        m_allocated = 0;
        return;
    }
    if (static_cast<std::uint64_t>(capacity) > std::numeric_limits<std::size_t>::max())
        RaiseMemoryStreamError();
    // The capacity is the stream's rule; the memory behind it grows at least by half each
    // time, so that a stream written piece by piece is not copied over and over. Memory is
    // asked for the larger amount first and, failing that, for the capacity alone.
    std::int64_t allocation = capacity;
    if (capacity > m_allocated) {
        const std::int64_t ahead = m_allocated + m_allocated / 2;
        if (ahead > capacity &&
            static_cast<std::uint64_t>(ahead) <= std::numeric_limits<std::size_t>::max())
            allocation = ahead;
    } else if (capacity > m_capacity || capacity > m_allocated / 2) {
        m_capacity = capacity; // growing into memory set aside, or shrinking a little
        return;
    }
    void* memory = std::realloc(m_memory, static_cast<std::size_t>(allocation));
    if (memory == nullptr && allocation != capacity) {
        allocation = capacity;
        memory = std::realloc(m_memory, static_cast<std::size_t>(allocation));
    }
    if (memory == nullptr)
        RaiseMemoryStreamError();
    if (allocation >= kLargeAllocation && allocation > m_allocated)
        AdviseLargePages(memory, static_cast<std::size_t>(allocation));
    m_memory = static_cast<char*>(memory);
    m_bytes = m_memory;
    m_capacity = capacity;
    m_allocated = allocation;
}
