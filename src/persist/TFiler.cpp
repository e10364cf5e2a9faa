#include "persist/TFiler.h"

#include "base/Failures.h"
#include "base/Messages.h"
#include "persist/TMemoryStream.h"
#include "persist/TStream.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

[[noreturn]] void RaiseWriteError() {
    throw EWriteError(std::string(Msg::WriteError));
}

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(text[i]);
        unsigned char b = static_cast<unsigned char>(word[i]);
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Length fields carry a signed 32-bit count; a longer value cannot be encoded.
std::int32_t LengthField(std::size_t length) {
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        RaiseWriteError();
    return static_cast<std::int32_t>(length);
}

} // namespace

TFiler::TFiler(TStream& stream, int bufferSize)
    : m_stream(stream), m_buffer(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 1)) {}

TFiler::~TFiler() = default;

// ---- TWriter ----

TWriter::TWriter(TStream& stream, int bufferSize) : TFiler(stream, bufferSize) {}

TWriter::~TWriter() {
    // A destructor cannot report a failure; callers that must know call FlushBuffer first.
    try {
        FlushBuffer();
    } catch (...) {
    }
}

void TWriter::FlushBuffer() {
    std::int64_t count = m_bufferPosition;
    // Emptied before writing: after a failed write the unwritten rest is dropped, never
    // written a second time by the destructor.
    m_bufferPosition = 0;
    if (count > 0)
        m_stream.WriteBuffer(m_buffer.data(), count);
}

void TWriter::PutRaw(const void* bytes, std::int64_t count) {
    const auto* source = static_cast<const char*>(bytes);
    const std::int64_t size = static_cast<std::int64_t>(m_buffer.size());
    while (count > 0) {
        std::int64_t room = size - m_bufferPosition;
        if (count <= room) {
            std::memcpy(m_buffer.data() + m_bufferPosition, source,
                        static_cast<std::size_t>(count));
            m_bufferPosition += static_cast<int>(count);
            return;
        }
        std::memcpy(m_buffer.data() + m_bufferPosition, source, static_cast<std::size_t>(room));
        m_bufferPosition += static_cast<int>(room);
        source += room;
        count -= room;
        FlushBuffer();
        if (count >= size) {
            // A block larger than the buffer goes straight to the stream.
            m_stream.WriteBuffer(source, count);
            return;
        }
    }
}

namespace {

// Little-endian fields, byte by byte.
template <typename T> void PutLittleEndian(TWriter& writer, T value) {
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    unsigned char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    writer.PutRaw(bytes, sizeof(T));
}

} // namespace

void TWriter::PutSignature() {
    PutRaw("TPF0", 4);
}

void TWriter::PutTag(TValueType type) {
    auto tag = static_cast<unsigned char>(type);
    PutRaw(&tag, 1);
}

void TWriter::PutName(std::string_view name) {
    if (name.size() > 255)
        name = name.substr(0, 255);
    auto length = static_cast<unsigned char>(name.size());
    PutRaw(&length, 1);
    PutRaw(name.data(), static_cast<std::int64_t>(name.size()));
}

void TWriter::PutPrefix(std::uint8_t flags, std::int32_t childPosition) {
    if (flags == 0)
        return;
    auto prefix = static_cast<unsigned char>(0xF0 | (flags & 0x0F));
    PutRaw(&prefix, 1);
    if (flags & ffChildPos)
        PutInteger(childPosition);
}

void TWriter::PutInteger(std::int32_t value) {
    if (value >= -128 && value <= 127) {
        PutTag(TValueType::Int8);
        PutLittleEndian(*this, static_cast<std::int8_t>(value));
    } else if (value >= -32768 && value <= 32767) {
        PutTag(TValueType::Int16);
        PutLittleEndian(*this, static_cast<std::int16_t>(value));
    } else {
        PutTag(TValueType::Int32);
        PutLittleEndian(*this, value);
    }
}

void TWriter::PutInt64(std::int64_t value) {
    if (value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max()) {
        PutInteger(static_cast<std::int32_t>(value));
        return;
    }
    PutTag(TValueType::Int64);
    PutLittleEndian(*this, value);
}

void TWriter::PutBoolean(bool value) {
    PutTag(value ? TValueType::True : TValueType::False);
}

void TWriter::PutChar(char value) {
    const char bytes[3] = {static_cast<char>(TValueType::String), 1, value};
    PutRaw(bytes, 3);
}

void TWriter::PutIdentifier(std::string_view text) {
    if (EqualsIgnoringAsciiCase(text, "False"))
        PutTag(TValueType::False);
    else if (EqualsIgnoringAsciiCase(text, "True"))
        PutTag(TValueType::True);
    else if (EqualsIgnoringAsciiCase(text, "Null"))
        PutTag(TValueType::Null);
    else if (EqualsIgnoringAsciiCase(text, "nil"))
        PutTag(TValueType::Nil);
    else {
        PutTag(TValueType::Ident);
        PutName(text);
    }
}

void TWriter::PutString(std::string_view text) {
    if (text.size() <= 255) {
        PutTag(TValueType::String);
        auto length = static_cast<unsigned char>(text.size());
        PutRaw(&length, 1);
    } else {
        std::int32_t length = LengthField(text.size());
        PutTag(TValueType::LString);
        PutLittleEndian(*this, length);
    }
    PutRaw(text.data(), static_cast<std::int64_t>(text.size()));
}

void TWriter::PutWideString(std::u16string_view units) {
    std::int32_t count = LengthField(units.size());
    PutTag(TValueType::WString);
    PutLittleEndian(*this, count);
    unsigned char bytes[256];
    std::size_t used = 0;
    for (char16_t unit : units) {
        bytes[used++] = static_cast<unsigned char>(unit & 0xFF);
        bytes[used++] = static_cast<unsigned char>(unit >> 8);
        if (used == sizeof bytes) {
            PutRaw(bytes, static_cast<std::int64_t>(used));
            used = 0;
        }
    }
    PutRaw(bytes, static_cast<std::int64_t>(used));
}

void TWriter::PutExtended(long double value) {
    // The 80-bit layout is the x86-64 register format itself (asserted in the number
    // text): its first 10 bytes are the stored value.
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof bytes);
    PutTag(TValueType::Extended);
    PutRaw(bytes, 10);
}

void TWriter::PutSingle(float value) {
    PutTag(TValueType::Single);
    PutLittleEndian(*this, std::bit_cast<std::uint32_t>(value));
}

void TWriter::PutCurrency(std::int64_t count) {
    PutTag(TValueType::Currency);
    PutLittleEndian(*this, count);
}

void TWriter::PutDate(double value) {
    PutTag(TValueType::Date);
    PutLittleEndian(*this, std::bit_cast<std::uint64_t>(value));
}

void TWriter::PutBinary(const std::function<void(TStream&)>& producer) {
    TMemoryStream bytes;
    producer(bytes);
    std::int32_t length = LengthField(static_cast<std::size_t>(bytes.Size()));
    PutTag(TValueType::Binary);
    PutLittleEndian(*this, length);
    PutRaw(bytes.Memory(), length);
}

void TWriter::PutListBegin() {
    PutTag(TValueType::List);
}

void TWriter::PutListEnd() {
    PutTag(TValueType::Null);
}
