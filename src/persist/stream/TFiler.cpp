/*
 * Implements the byte format shared by TWriter and TReader over a TStream: tagged values,
 * length-prefixed names, lists closed by a Null tag, and integers in the fewest bytes. Both sides
 * go through an internal buffer. TWriter fills its buffer and flushes it to the stream. TReader
 * refills its buffer and counts buffered plus unread stream bytes when it checks a length, so a
 * length field can be refused before anything is allocated. Skipping a value of any kind,
 * including nested lists and collections whose depth TNestingLevel caps, lets reading fail on one
 * record without losing its place.
 */
#include "persist/stream/TFiler.h"

#include "base/Failures.h"
#include "base/LittleEndian.h"
#include "base/Messages.h"
#include "base/Win1252.h"
#include "persist/stream/TMemoryStream.h"
#include "persist/stream/TStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

void RaiseInvalidValue() {
    throw EReadError(std::string(Msg::InvalidPropertyValue));
}

namespace {

// Length fields carry a signed 32-bit count; a longer value cannot be encoded.
std::int32_t LengthField(std::size_t length) {
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        RaiseWriteError();
    return static_cast<std::int32_t>(length);
}

} // namespace

// A buffer size of zero or less gets a 1-byte buffer so that the buffer arithmetic always has
// room.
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
        // With a 4096-byte buffer holding 4000 bytes and 5000 to write, 96 bytes fill the buffer,
        // it is flushed, and the remaining 4904 go straight to the stream. With only 200 left, the
        // next loop would copy them into the buffer.
        if (count >= size) {
            // A block larger than the buffer goes straight to the stream.
            m_stream.WriteBuffer(source, count);
            return;
        }
    }
}

namespace {

template <typename T> void PutLittleEndian(TWriter& writer, T value) {
    unsigned char bytes[sizeof(T)];
    StoreLittleEndian(bytes, value);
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
    // Longer names are cut to 255 bytes to fit the one-byte length.
    if (name.size() > 255)
        name = name.substr(0, 255);
    auto length = static_cast<unsigned char>(name.size());
    PutRaw(&length, 1);
    PutRaw(name.data(), static_cast<std::int64_t>(name.size()));
}

void TWriter::PutPrefix(std::uint8_t flags, std::int32_t childPosition) {
    // Flags 0 write nothing, so GetPrefix sees no prefix. Otherwise one byte 0xF0 with the low
    // four flag bits is written, followed by the child position only when ffChildPos is set.
    if (flags == 0)
        return;
    auto prefix = static_cast<unsigned char>(0xF0 | (flags & 0x0F));
    PutRaw(&prefix, 1);
    if (flags & ffChildPos)
        PutInteger(childPosition);
}

void TWriter::PutInteger(std::int32_t value) {
    // The smallest width is chosen: 100 is Int8, 200 and -129 are Int16, and 40000 is Int32.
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

// Values that fit in 32 bits take PutInteger's shorter forms; GetInt64 reads both.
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
    // These are the same bytes PutString writes for a one-character text, which is what GetChar
    // expects.
    const char bytes[3] = {static_cast<char>(TValueType::String), 1, value};
    PutRaw(bytes, 3);
}

void TWriter::PutIdentifier(std::string_view text) {
    // Four words become bare tags, compared ignoring ASCII case, so "TRUE" is written as the True
    // tag and GetIdentifier gives back "True".
    if (SameTextAscii(text, "False"))
        PutTag(TValueType::False);
    else if (SameTextAscii(text, "True"))
        PutTag(TValueType::True);
    else if (SameTextAscii(text, "Null"))
        PutTag(TValueType::Null);
    else if (SameTextAscii(text, "nil"))
        PutTag(TValueType::Nil);
    else {
        PutTag(TValueType::Ident);
        PutName(text);
    }
}

void TWriter::PutString(std::string_view text) {
    // Up to 255 bytes, a one-byte length follows the String tag; longer text uses LString with a
    // 32-bit length.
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
    // Units go out after the count field in chunks of 128 (256 bytes); the last partial chunk is
    // written after the loop.
    unsigned char bytes[256];
    std::size_t used = 0;
    for (char16_t unit : units) {
        StoreLittleEndian(bytes + used, static_cast<std::uint16_t>(unit));
        used += 2;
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

// The value is a count of ten-thousandths, as GetCurrency's conversion of plain integers by 10000
// shows.
void TWriter::PutCurrency(std::int64_t count) {
    PutTag(TValueType::Currency);
    PutLittleEndian(*this, count);
}

void TWriter::PutDate(double value) {
    PutTag(TValueType::Date);
    PutLittleEndian(*this, std::bit_cast<std::uint64_t>(value));
}

void TWriter::PutBinary(const std::function<void(TStream&)>& producer) {
    // Appending to a stream that gives room in place (a memory stream), the producer writes
    // the bytes in place after the tag and a length field that is filled in afterwards; if
    // it fails, the stream is cut back, so either way the stream ends up as if the bytes had
    // been produced apart first.
    FlushBuffer();
    // The in-place path needs the stream to be positioned at its end. The 5 reserved bytes count
    // in the size, so the length is size - start - 5, and the producer must leave the position at
    // the end. The length field is filled in afterwards by going back to start + 1.
    const std::int64_t start = m_stream.Position();
    if (start >= 0 && start == m_stream.Size()) {
        if (char* header = m_stream.RoomInPlace(5)) {
            header[0] = static_cast<char>(TValueType::Binary);
            try {
                producer(m_stream);
                const std::int64_t length = m_stream.Size() - start - 5;
                if (m_stream.Position() != m_stream.Size() ||
                    length > std::numeric_limits<std::int32_t>::max())
                    RaiseWriteError();
                m_stream.SetPosition(start + 1);
                char* lengthField = m_stream.RoomInPlace(4);
                m_stream.Seek(0, TSeekOrigin::End);
                if (!lengthField)
                    RaiseWriteError();
                StoreLittleEndian(reinterpret_cast<unsigned char*>(lengthField),
                                  static_cast<std::int32_t>(length));
            } catch (...) {
                m_stream.SetSize(start);
                throw;
            }
            return;
        }
    }
    // Otherwise the bytes are produced into a memory stream first and then copied behind the tag
    // and length.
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

// The Null tag is the end marker that AtEndMarker and GetListEnd look for.
void TWriter::PutListEnd() {
    PutTag(TValueType::Null);
}

// ---- TReader ----

TReader::TReader(TStream& stream, int bufferSize) : TFiler(stream, bufferSize) {}

TReader::~TReader() {
    // Leave the stream directly after the last byte consumed.
    int unread = m_bufferEnd - m_bufferPosition;
    if (unread > 0) {
        try {
            // With 10 bytes still unread in the buffer, the stream moves back 10.
            m_stream.Seek(-unread, TSeekOrigin::Current);
        } catch (...) {
        }
    }
}

// A refill that gets no bytes fails, so reading past the end raises rather than returning zeros.
void TReader::ReadBuffer() {
    std::int64_t got = m_stream.Read(m_buffer.data(), static_cast<std::int64_t>(m_buffer.size()));
    m_bufferPosition = 0;
    m_bufferEnd = got > 0 ? static_cast<int>(got) : 0;
    if (m_bufferEnd == 0)
        RaiseReadError();
}

// Buffered bytes plus what lies behind the stream's position. A stream without a known position or
// size adds nothing, so length checks against it then fail.
std::int64_t TReader::BytesLeft() {
    std::int64_t buffered = m_bufferEnd - m_bufferPosition;
    std::int64_t position = m_stream.Position();
    std::int64_t size = m_stream.Size();
    return buffered + (position >= 0 && size > position ? size - position : 0);
}

void TReader::GetRaw(void* bytes, std::int64_t count) {
    auto* target = static_cast<char*>(bytes);
    while (count > 0) {
        if (m_bufferPosition == m_bufferEnd)
            ReadBuffer();
        std::int64_t chunk = std::min<std::int64_t>(count, m_bufferEnd - m_bufferPosition);
        std::memcpy(target, m_buffer.data() + m_bufferPosition, static_cast<std::size_t>(chunk));
        m_bufferPosition += static_cast<int>(chunk);
        target += chunk;
        count -= chunk;
    }
}

// BytesInPlace points at the stream's position, and the buffered bytes before it are copies, so
// the read position lies that many bytes earlier in the stream's memory. With position 100 and 20
// bytes buffered, the value starts at 80. The count must fit within the size from there, and
// SkipBytes then consumes the bytes.
const char* TReader::GetRawInPlace(std::int64_t count) {
    const char* here = m_stream.BytesInPlace();
    if (!here)
        return nullptr;
    // The buffer holds a copy of the bytes just before the stream's position.
    const std::int64_t buffered = m_bufferEnd - m_bufferPosition;
    const std::int64_t at = m_stream.Position() - buffered;
    if (at < 0 || count < 0 || count > m_stream.Size() - at)
        return nullptr;
    SkipBytes(count);
    return here - buffered;
}

namespace {

template <typename T> T GetLittleEndian(TReader& reader) {
    unsigned char bytes[sizeof(T)];
    reader.GetRaw(bytes, sizeof(T));
    return LoadLittleEndian<T>(bytes);
}

} // namespace

// Fails before consuming anything when more is asked than BytesLeft shows. Buffered bytes are used
// first and the rest is skipped by seeking.
void TReader::SkipBytes(std::int64_t count) {
    if (count <= 0)
        return;
    if (count > BytesLeft())
        RaiseReadError();
    std::int64_t buffered = std::min<std::int64_t>(count, m_bufferEnd - m_bufferPosition);
    m_bufferPosition += static_cast<int>(buffered);
    count -= buffered;
    if (count > 0)
        m_stream.Seek(count, TSeekOrigin::Current);
}

// A length field of a value whose bytes follow: negative lengths are not values, and a
// length beyond what can still follow is a truncated stream; both before any allocation.
std::int64_t TReader::GetLength(int unitSize) {
    // unitSize is the number of bytes per counted unit, so a WString count of 10 needs 20 bytes
    // left. The count, not the byte size, is returned.
    std::int32_t length = GetLittleEndian<std::int32_t>(*this);
    if (length < 0)
        RaiseInvalidValue();
    std::int64_t bytes = std::int64_t{length} * unitSize;
    if (bytes > BytesLeft())
        RaiseReadError();
    return length;
}

void TReader::GetSignature() {
    char signature[4];
    GetRaw(signature, 4);
    if (std::memcmp(signature, "TPF0", 4) != 0)
        throw EReadError(std::string(Msg::InvalidImage));
}

TValueType TReader::GetTag() {
    unsigned char tag;
    GetRaw(&tag, 1);
    return static_cast<TValueType>(tag);
}

TValueType TReader::PeekTag() {
    TValueType tag = GetTag();
    --m_bufferPosition; // the byte just read is still in the buffer
    return tag;
}

// Null is the tag that closes every list, collection and record.
bool TReader::AtEndMarker() {
    return PeekTag() == TValueType::Null;
}

void TReader::ExpectTag(TValueType type) {
    if (GetTag() == type)
        return;
    // On a mismatch the tag is stepped back so that the whole value it starts is skipped before
    // failing, keeping the stream in step.
    --m_bufferPosition;
    DiscardValue();
    RaiseInvalidValue();
}

std::string TReader::GetName() {
    unsigned char length;
    GetRaw(&length, 1);
    // The one-byte length limits names to 255 bytes, matching PutName.
    std::string name(length, '\0');
    GetRaw(name.data(), length);
    return name;
}

void TReader::GetPrefix(std::uint8_t& flags, std::int32_t& childPosition) {
    // The first byte is consumed only when its high four bits are all set; any other byte is a
    // name length and stays in place.
    unsigned char prefix = static_cast<unsigned char>(PeekTag());
    flags = 0;
    if ((prefix & 0xF0) != 0xF0)
        return;
    ++m_bufferPosition;
    flags = prefix & 0x0F;
    if (flags & ffChildPos)
        childPosition = GetInteger();
}

std::int32_t TReader::GetInteger() {
    // Each width is sign-extended to 32 bits.
    switch (GetTag()) {
    case TValueType::Int8:
        return GetLittleEndian<std::int8_t>(*this);
    case TValueType::Int16:
        return GetLittleEndian<std::int16_t>(*this);
    case TValueType::Int32:
        return GetLittleEndian<std::int32_t>(*this);
    default:
        RaiseInvalidValue();
    }
}

std::int64_t TReader::GetInt64() {
    if (PeekTag() == TValueType::Int64) {
        GetTag();
        return GetLittleEndian<std::int64_t>(*this);
    }
    return GetInteger();
}

// The tag is consumed, and any tag other than True gives false.
bool TReader::GetBoolean() {
    return GetTag() == TValueType::True;
}

char TReader::GetChar() {
    ExpectTag(TValueType::String);
    unsigned char length;
    GetRaw(&length, 1);
    // A string of any other length is skipped whole before failing.
    if (length != 1) {
        SkipBytes(length);
        RaiseInvalidValue();
    }
    char value;
    GetRaw(&value, 1);
    return value;
}

std::string TReader::GetIdentifier() {
    switch (GetTag()) {
    case TValueType::Ident:
        return GetName();
    case TValueType::False:
        return "False";
    case TValueType::True:
        return "True";
    case TValueType::Nil:
        return "nil";
    case TValueType::Null:
        return "Null";
    default:
        RaiseInvalidValue();
    }
}

std::string TReader::GetString() {
    std::int64_t length;
    switch (GetTag()) {
    case TValueType::String: {
        unsigned char shortLength;
        GetRaw(&shortLength, 1);
        length = shortLength;
        break;
    }
    case TValueType::LString:
        length = GetLength(1);
        break;
    default:
        RaiseInvalidValue();
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    GetRaw(text.data(), length);
    return text;
}

TWideString TReader::GetWideString() {
    if (GetTag() != TValueType::WString)
        RaiseInvalidValue();
    std::int64_t count = GetLength(2);
    TWideString units(static_cast<std::size_t>(count), u'\0');
    unsigned char bytes[256];
    std::int64_t done = 0;
    while (done < count) {
        // At most 128 units fit one chunk of 256 bytes.
        std::int64_t chunk = std::min<std::int64_t>(count - done, sizeof bytes / 2);
        GetRaw(bytes, chunk * 2);
        for (std::int64_t i = 0; i < chunk; ++i)
            units[static_cast<std::size_t>(done + i)] =
                LoadLittleEndian<std::uint16_t>(bytes + 2 * i);
        done += chunk;
    }
    return units;
}

long double TReader::GetExtended() {
    // An integer value is accepted as well. The 10 stored bytes are copied into a zeroed buffer,
    // so the bytes of the long double beyond them are zero.
    if (PeekTag() != TValueType::Extended)
        return GetInteger();
    GetTag();
    long double value = 0;
    unsigned char bytes[sizeof(long double)] = {};
    GetRaw(bytes, 10);
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

float TReader::GetSingle() {
    if (PeekTag() != TValueType::Single)
        return static_cast<float>(GetInteger());
    GetTag();
    return std::bit_cast<float>(GetLittleEndian<std::uint32_t>(*this));
}

std::int64_t TReader::GetCurrency() {
    // A plain integer 3 reads as 30000.
    if (PeekTag() != TValueType::Currency)
        return std::int64_t{GetInteger()} * 10000;
    GetTag();
    return GetLittleEndian<std::int64_t>(*this);
}

double TReader::GetDate() {
    if (PeekTag() != TValueType::Date)
        return GetInteger();
    GetTag();
    return std::bit_cast<double>(GetLittleEndian<std::uint64_t>(*this));
}

void TReader::GetListBegin() {
    ExpectTag(TValueType::List);
}

void TReader::GetListEnd() {
    ExpectTag(TValueType::Null);
}

// Names up to the empty one, each skipped by its length byte.
void TReader::DiscardSetBody() {
    for (;;) {
        unsigned char length;
        GetRaw(&length, 1);
        if (length == 0)
            return;
        SkipBytes(length);
    }
}

// One property inside a collection item: its name, then its value.
void TReader::DiscardProperty() {
    unsigned char length;
    GetRaw(&length, 1);
    SkipBytes(length);
    DiscardValue();
}

// At kMaxNestingDepth the level fails without raising the depth.
TNestingLevel::TNestingLevel(int& depth) : m_depth(depth) {
    if (m_depth >= kMaxNestingDepth)
        RaiseInvalidValue();
    ++m_depth;
}

void TReader::DiscardValue() {
    switch (GetTag()) {
    case TValueType::Null:
    case TValueType::False:
    case TValueType::True:
    case TValueType::Nil:
        return;
    case TValueType::Int8:
        SkipBytes(1);
        return;
    case TValueType::Int16:
        SkipBytes(2);
        return;
    case TValueType::Int32:
    case TValueType::Single:
        SkipBytes(4);
        return;
    case TValueType::Extended:
        SkipBytes(10);
        return;
    case TValueType::Currency:
    case TValueType::Date:
    case TValueType::Int64:
        SkipBytes(8);
        return;
    case TValueType::String:
    case TValueType::Ident: {
        unsigned char length;
        GetRaw(&length, 1);
        SkipBytes(length);
        return;
    }
    case TValueType::LString:
        SkipBytes(GetLength(1));
        return;
    case TValueType::Binary: {
        // A length of 0 or less stands for no bytes.
        std::int32_t length = GetLittleEndian<std::int32_t>(*this);
        SkipBytes(length);
        return;
    }
    case TValueType::WString:
        SkipBytes(GetLength(2) * 2);
        return;
    case TValueType::Set:
        DiscardSetBody();
        return;
    case TValueType::List: {
        // Lists and collections nest, and each level counts in m_depth, so deep nesting fails
        // instead of recursing without bound.
        TNestingLevel level(m_depth);
        while (!AtEndMarker())
            DiscardValue();
        GetTag();
        return;
    }
    case TValueType::Collection: {
        TNestingLevel level(m_depth);
        // An item may start with an integer index. Each item's properties are discarded up to its
        // end marker, and then the collection's own end marker is taken.
        while (!AtEndMarker()) {
            if (IsIntegerTag(PeekTag()))
                GetInteger();
            GetTag(); // the item's list tag, not checked
            while (!AtEndMarker())
                DiscardProperty();
            GetTag();
        }
        GetTag();
        return;
    }
    }
    // Tags 20 to 255 are no value kinds: stop rather than read on out of step.
    RaiseInvalidValue();
}
