#pragma once
// The value codec of the component stream: the encoder TWriter and the decoder TReader,
// each over a stream it does not own, through a byte buffer (4096 bytes everywhere in this
// program). Which properties a record holds is the property level's business.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TStream;

enum class TValueType : std::uint8_t {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
};

// Flags of a component record's prefix byte (0xF0 + flags).
enum TFilerFlag : std::uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

// An integer value: an Int8, Int16 or Int32 value (an Int64 value is not one).
constexpr bool IsIntegerTag(TValueType type) {
    return type == TValueType::Int8 || type == TValueType::Int16 || type == TValueType::Int32;
}

// Raises EReadError "Ungültiger Wert der Eigenschaft": a value of a kind the reader cannot
// take, or bytes that are no value at all.
[[noreturn]] void RaiseInvalidValue();

inline constexpr int kFilerBufferSize = 4096;
// Deepest nesting of lists, collections and child records any reader accepts.
inline constexpr int kMaxNestingDepth = 256;

// Counts one level of nesting on a reader's depth counter for as long as it lives; beyond
// kMaxNestingDepth it raises EReadError "Ungültiger Wert der Eigenschaft", so that no input
// can exhaust the stack.
class TNestingLevel {
public:
    explicit TNestingLevel(int& depth);
    ~TNestingLevel() { --m_depth; }
    TNestingLevel(const TNestingLevel&) = delete;
    TNestingLevel& operator=(const TNestingLevel&) = delete;

private:
    int& m_depth;
};

using TWideString = std::u16string;

// The stream and the buffer that the encoder and the decoder share.
class TFiler {
public:
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;

protected:
    TFiler(TStream& stream, int bufferSize);
    ~TFiler();

    TStream& m_stream;
    std::vector<char> m_buffer;
    int m_bufferPosition = 0;
};

class TWriter : public TFiler {
public:
    TWriter(TStream& stream, int bufferSize);
    // Writes the buffered bytes to the stream (unless unwinding from a failure of that
    // very stream, in which case the bytes that fit are written and the rest dropped).
    ~TWriter();

    // Writes the buffered bytes now; EWriteError "Stream-Write-Fehler" when the stream
    // accepts fewer.
    void FlushBuffer();

    void PutSignature();
    void PutTag(TValueType type);
    void PutName(std::string_view name);
    void PutPrefix(std::uint8_t flags, std::int32_t childPosition);
    void PutInteger(std::int32_t value);
    void PutInt64(std::int64_t value);
    void PutBoolean(bool value);
    void PutChar(char value);
    void PutIdentifier(std::string_view text);
    void PutString(std::string_view text);
    void PutWideString(std::u16string_view units);
    void PutExtended(long double value);
    void PutSingle(float value);
    void PutCurrency(std::int64_t count);
    void PutDate(double value);
    // A binary value of the bytes that producer appends to the stream it is given (which
    // need not be empty: it appends at the stream's end and does not look back).
    void PutBinary(const std::function<void(TStream&)>& producer);
    void PutListBegin();
    void PutListEnd();
    void PutRaw(const void* bytes, std::int64_t count);
};

// "Fails" below means: raises EReadError "Ungültiger Wert der Eigenschaft".
class TReader : public TFiler {
public:
    TReader(TStream& stream, int bufferSize);
    // Moves the stream back over the bytes read into the buffer but not consumed.
    ~TReader();

    void GetSignature();
    TValueType GetTag();
    TValueType PeekTag();
    bool AtEndMarker();
    void ExpectTag(TValueType type);
    std::string GetName();
    // Flags 0 and nothing consumed unless the next byte is 240 or more; childPosition is
    // left as the caller had it unless the child position flag is set.
    void GetPrefix(std::uint8_t& flags, std::int32_t& childPosition);
    std::int32_t GetInteger();
    std::int64_t GetInt64();
    bool GetBoolean();
    char GetChar();
    std::string GetIdentifier();
    std::string GetString();
    TWideString GetWideString();
    long double GetExtended();
    float GetSingle();
    std::int64_t GetCurrency();
    double GetDate();
    void GetListBegin();
    void GetListEnd();
    void GetRaw(void* bytes, std::int64_t count);
    // The next count bytes where the stream holds them, when it is a stream over memory:
    // consumed, and valid while that memory is; null for any other stream (nothing consumed).
    // The caller has checked that count bytes follow (GetLength).
    const char* GetRawInPlace(std::int64_t count);
    void DiscardValue();
    void DiscardProperty();
    void DiscardSetBody();

    // A 4-byte length of units of unitSize bytes whose units follow: a negative length
    // fails, one of more bytes than can still follow raises "Stream-Read-Fehler"; both
    // before anything is allocated.
    std::int64_t GetLength(int unitSize);
    // Bytes that can still follow: those in the buffer plus what the stream holds after
    // its position.
    std::int64_t BytesLeft();

private:
    void ReadBuffer(); // refills the buffer; EReadError "Stream-Read-Fehler" when nothing follows
    // Passes over count bytes (none when count is 0 or less); "Stream-Read-Fehler" when
    // fewer follow.
    void SkipBytes(std::int64_t count);

    int m_bufferEnd = 0;
    int m_depth = 0; // nesting of DiscardValue
};
