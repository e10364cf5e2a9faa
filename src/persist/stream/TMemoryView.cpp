/*
 * Reads copy from the held bytes and advance the position; Seek sets the position from an origin
 * without bounding it by the size.
 */
#include "persist/stream/TMemoryView.h"

#include <cstring>

std::int64_t TMemoryView::Read(void* buffer, std::int64_t count) {
    // A negative position, or one at or past the end, reads nothing.
    if (count <= 0 || m_position < 0 || m_position >= m_size)
        return 0;
    if (count > m_size - m_position)
        count = m_size - m_position;
    std::memcpy(buffer, m_bytes + m_position, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

std::int64_t TMemoryView::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::Beginning:
        break;
    case TSeekOrigin::Current:
        base = m_position;
        break;
    case TSeekOrigin::End:
        base = m_size;
        break;
    }
    std::int64_t position;
    // On overflow the position stays as it was.
    if (!__builtin_add_overflow(base, offset, &position))
        m_position = position;
    return m_position;
}
