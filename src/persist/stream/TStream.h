#pragma once
// The abstract byte stream that every stream derives from, with the failures of a stream
// that moves fewer bytes than asked for.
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

    // What a stream can do in place, where it can (null or false where it cannot):
    // The bytes from the position to the end, where the stream holds them in memory; they
    // stay valid until the stream changes.
    virtual const char* BytesInPlace() { return nullptr; }
    // Room for count (> 0) bytes at the position: the stream grows as a write of count bytes
    // would (failing the same way), its position moves past them, and the caller fills
    // them. Valid until the stream changes.
    virtual char* RoomInPlace(std::int64_t /*count*/) { return nullptr; }
    // Reading a few bytes at a time costs no system call: the bytes are in memory, or
    // read ahead in large pieces.
    virtual bool ReadsCheaply() { return BytesInPlace() != nullptr; }
    // Cuts the stream to (or grows it to) size bytes; EWriteError "Stream-Write-Fehler"
    // where the stream cannot. A stream that gives room in place can.
    virtual void SetSize(std::int64_t size);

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
