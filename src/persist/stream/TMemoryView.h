#pragma once
// A read-only stream over bytes held in memory: by something else, which keeps them
// unchanged while the view is in use (a value of a larger stream read in place instead of
// copied), or by the memory stream derived from it.
#include "persist/stream/TStream.h"

class TMemoryView : public TStream {
public:
    TMemoryView(const char* bytes, std::int64_t size) : m_bytes(bytes), m_size(size) {}
    TMemoryView(const TMemoryView&) = delete;
    TMemoryView& operator=(const TMemoryView&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    // Accepts nothing: WriteBuffer fails with "Stream-Write-Fehler".
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return m_size; }
    const char* BytesInPlace() override {
        return m_bytes && m_position >= 0 && m_position <= m_size ? m_bytes + m_position : nullptr;
    }

    const char* Data() const { return m_bytes; }

protected:
    TMemoryView() = default;

    const char* m_bytes = nullptr;
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
};
