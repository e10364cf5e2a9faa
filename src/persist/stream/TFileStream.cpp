#include "persist/stream/TFileStream.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/SystemCalls.h"
#include "base/Win1252.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// One system call moves at most this many bytes; larger requests loop.
constexpr std::int64_t kMaxChunk = std::int64_t{1} << 30;

} // namespace

void RaiseOpenError(std::string_view path) {
    throw EFOpenError(FormatMessage(Msg::FOpenError, Utf8ToWin1252(path)));
}

void RaiseCreateError(std::string_view path) {
    throw EFCreateError(FormatMessage(Msg::FCreateError, Utf8ToWin1252(path)));
}

TFileStream::~TFileStream() {
    Close();
}

bool TFileStream::Close() {
    if (m_fd < 0)
        return true;
    // close is not retried on EINTR: on Linux the descriptor is released either way.
    int result = ::close(m_fd);
    m_fd = -1;
    return result == 0;
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count && m_fd >= 0) {
        ssize_t got = Sys::Read(m_fd, bytes + done,
                                static_cast<std::size_t>(std::min(count - done, kMaxChunk)));
        // A failing read is no end of the file: the text would look cut short.
        if (got < 0)
            RaiseReadError();
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    std::int64_t done = 0;
    while (done < count && m_fd >= 0) {
        ssize_t put = Sys::Write(m_fd, bytes + done,
                                 static_cast<std::size_t>(std::min(count - done, kMaxChunk)));
        if (put <= 0)
            break;
        done += put;
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = SEEK_SET;
    switch (origin) {
    case TSeekOrigin::Beginning:
        whence = SEEK_SET;
        break;
    case TSeekOrigin::Current:
        whence = SEEK_CUR;
        break;
    case TSeekOrigin::End:
        whence = SEEK_END;
        break;
    }
    // -1 when the descriptor cannot seek (a pipe) or the offset is invalid.
    return ::lseek(m_fd, static_cast<off_t>(offset), whence);
}
