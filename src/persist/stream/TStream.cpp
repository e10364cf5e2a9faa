#include "persist/stream/TStream.h"

#include "base/Failures.h"
#include "base/Messages.h"

#include <algorithm>

void RaiseReadError() {
    throw EReadError(std::string(Msg::ReadError));
}

void RaiseWriteError() {
    throw EWriteError(std::string(Msg::WriteError));
}

std::int64_t TStream::Size() {
    std::int64_t position = Seek(0, TSeekOrigin::Current);
    std::int64_t size = Seek(0, TSeekOrigin::End);
    Seek(position, TSeekOrigin::Beginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        std::int64_t got = Read(bytes, count);
        if (got <= 0)
            RaiseReadError();
        bytes += got;
        count -= got;
    }
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        std::int64_t put = Write(bytes, count);
        if (put <= 0)
            RaiseWriteError();
        bytes += put;
        count -= put;
    }
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const std::int64_t total = count;
    char buffer[65536];
    while (count > 0) {
        std::int64_t chunk = std::min<std::int64_t>(count, sizeof buffer);
        source.ReadBuffer(buffer, chunk);
        WriteBuffer(buffer, chunk);
        count -= chunk;
    }
    return total;
}
