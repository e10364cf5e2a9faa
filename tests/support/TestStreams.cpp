#include "support/TestStreams.h"

#include "persist/stream/TFiler.h"

#include <algorithm>

std::string Written(const std::function<void(TWriter&)>& put) {
    TMemoryStream stream;
    {
        TWriter writer(stream, kFilerBufferSize);
        put(writer);
        writer.FlushBuffer();
    }
    return std::string(stream.View());
}

std::int64_t TFullDiskStream::Write(const void* buffer, std::int64_t count) {
    std::int64_t accepted = std::clamp<std::int64_t>(m_limit - m_written, 0, count);
    m_written += accepted;
    return accepted == 0 ? 0 : TMemoryStream::Write(buffer, accepted);
}

TTrickleStream::TTrickleStream(std::string_view bytes, std::int64_t chunk) : m_chunk(chunk) {
    TMemoryStream::Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    SetPosition(0);
}

std::int64_t TTrickleStream::Read(void* buffer, std::int64_t count) {
    return TMemoryStream::Read(buffer, std::min(count, m_chunk));
}
