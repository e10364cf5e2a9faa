#include "persist/stream/TMemoryStream.h"

#include "base/Failures.h"
#include "base/Messages.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Capacity grows in whole steps, so that a stream written byte by byte reallocates
// only once per step.
constexpr std::int64_t kMemoryDelta = 8192;

[[noreturn]] void RaiseMemoryStreamError() {
    throw EStreamError(std::string(Msg::MemoryStreamError));
}

} // namespace

TMemoryStream::~TMemoryStream() {
    std::free(m_memory);
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0 || m_position < 0 || m_position >= m_size)
        return 0;
    std::int64_t available = m_size - m_position;
    if (count > available)
        count = available;
    std::memcpy(buffer, m_memory + m_position, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0 || m_position < 0)
        return 0;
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
    std::memcpy(m_memory + m_position, buffer, static_cast<std::size_t>(count));
    m_position = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::Beginning:
        base = 0;
        break;
    case TSeekOrigin::Current:
        base = m_position;
        break;
    case TSeekOrigin::End:
        base = m_size;
        break;
    }
    std::int64_t position;
    if (!__builtin_add_overflow(base, offset, &position))
        m_position = position;
    return m_position;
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
    m_size = 0;
    m_position = 0;
    m_capacity = 0;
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
        m_capacity = 0;
        return;
    }
    if (static_cast<std::uint64_t>(capacity) > std::numeric_limits<std::size_t>::max())
        RaiseMemoryStreamError();
    void* memory = std::realloc(m_memory, static_cast<std::size_t>(capacity));
    if (memory == nullptr)
        RaiseMemoryStreamError();
    m_memory = static_cast<char*>(memory);
    m_capacity = capacity;
}
