#pragma once
// Byte streams: the abstract stream, the growable memory stream and the file stream.
#include <cstdint>

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    // Writes up to count bytes; returns how many were written.
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Moves the position; returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::Beginning); }
    virtual std::int64_t Size();

    // All count bytes or EReadError "Stream-Read-Fehler".
    void ReadBuffer(void* buffer, std::int64_t count);
    // All count bytes or EWriteError "Stream-Write-Fehler".
    void WriteBuffer(const void* buffer, std::int64_t count);
};

// The failures of a stream that delivers or accepts fewer bytes than asked for:
// EReadError "Stream-Read-Fehler" and EWriteError "Stream-Write-Fehler".
[[noreturn]] void RaiseReadError();
[[noreturn]] void RaiseWriteError();
