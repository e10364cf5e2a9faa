/*
 * Buffers reads from another stream in pieces of kPieceSize bytes, so that small reads reach it
 * once per piece. That stream's position runs ahead by the bytes read but not yet handed out;
 * DropAhead seeks it back over them, and relative seeks inside the buffer move only the place in
 * it.
 */
#include "persist/stream/TReadAhead.h"

#include <cstring>

TReadAhead::TReadAhead(TStream& stream)
    : m_stream(stream), m_buffer(std::make_unique_for_overwrite<char[]>(kPieceSize)) {}

TReadAhead::~TReadAhead() {
    try {
        DropAhead();
    } catch (...) {
    }
}

void TReadAhead::DropAhead() {
    const std::int64_t unread = m_end - m_position;
    // Emptied before seeking, so the buffer is clear even when the seek throws.
    m_position = m_end = 0;
    if (unread > 0)
        m_stream.Seek(-unread, TSeekOrigin::Current);
}

std::int64_t TReadAhead::Read(void* buffer, std::int64_t count) {
    auto* target = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        if (m_position == m_end) {
            // A request as large as a piece goes straight to the stream.
            if (count - done >= kPieceSize) {
                const std::int64_t got = m_stream.Read(target + done, count - done);
                return got > 0 ? done + got : done;
            }
            const std::int64_t got = m_stream.Read(m_buffer.get(), kPieceSize);
            m_position = 0;
            m_end = got > 0 ? got : 0;
            if (m_end == 0)
                break;
        }
        const std::int64_t chunk = std::min(count - done, m_end - m_position);
        std::memcpy(target + done, m_buffer.get() + m_position, static_cast<std::size_t>(chunk));
        m_position += chunk;
        done += chunk;
    }
    return done;
}

std::int64_t TReadAhead::Seek(std::int64_t offset, TSeekOrigin origin) {
    if (origin == TSeekOrigin::Current) {
        // Within what was read ahead, only the place in the buffer moves.
        if (offset >= -m_position && offset <= m_end - m_position) {
            m_position += offset;
            // The stream stands after the whole piece, so the bytes still unread are subtracted: a
            // piece of 4096 bytes at place 100 reports 4096 minus 3996, that is 100.
            return m_stream.Seek(0, TSeekOrigin::Current) - (m_end - m_position);
        }
    }
    DropAhead();
    return m_stream.Seek(offset, origin);
}
