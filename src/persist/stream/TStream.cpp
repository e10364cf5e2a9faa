#include "persist/stream/TStream.h"

#include "base/Failures.h"
#include "base/Messages.h"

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

void TStream::SetSize(std::int64_t) {
    RaiseWriteError();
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
