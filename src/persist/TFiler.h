#pragma once
// The component stream encoder TWriter and decoder TReader over a stream they do not own,
// each through a byte buffer (4096 bytes everywhere in this program).
//
// The value primitives are declared first; the property level (components, property
// tables, extra properties) follows in its own section.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TStream;
class TMemoryStream;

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

class TReader;
class TWriter;
class TPersistent;
class TComponent;
class TCollection;
struct TPropertyInfo;

class TFiler {
public:
    TFiler(TStream& stream, int bufferSize);
    virtual ~TFiler();
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;

    TStream& Stream() { return m_stream; }

    // Extra properties (DeclareExtraProperties of a class calls these).
    using TValueReader = std::function<void(TReader&)>;
    using TValueWriter = std::function<void(TWriter&)>;
    using TBinaryReader = std::function<void(TStream&)>;
    using TBinaryWriter = std::function<void(TStream&)>;
    virtual void DeclareValueProperty(std::string_view name, const TValueReader& reader,
                                      const TValueWriter& writer, bool hasData) = 0;
    virtual void DeclareBinaryProperty(std::string_view name, const TBinaryReader& reader,
                                       const TBinaryWriter& writer, bool hasData) = 0;

protected:
    TStream& m_stream;
    std::vector<char> m_buffer;
    int m_bufferPosition = 0;
};

class TWriter : public TFiler {
public:
    TWriter(TStream& stream, int bufferSize);
    // Writes the buffered bytes to the stream (unless unwinding from a failure of that
    // very stream, in which case the bytes that fit are written and the rest dropped).
    ~TWriter() override;

    // Writes the buffered bytes now; EWriteError "Stream-Write-Fehler" when the stream
    // accepts fewer.
    void FlushBuffer();

    // ---- value primitives ----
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
    void PutBinary(const std::function<void(TStream&)>& producer);
    void PutListBegin();
    void PutListEnd();
    void PutRaw(const void* bytes, std::int64_t count);

    // ---- property level ----
    void PutComponent(TComponent& component);
    void PutProperties(TPersistent& object);
    void PutProperty(TPersistent& object, const TPropertyInfo& property);
    void PutCollection(TCollection& collection);
    void DeclareValueProperty(std::string_view name, const TValueReader& reader,
                              const TValueWriter& writer, bool hasData) override;
    void DeclareBinaryProperty(std::string_view name, const TBinaryReader& reader,
                               const TBinaryWriter& writer, bool hasData) override;

    TComponent* Root = nullptr;
    TComponent* LookupRoot = nullptr;
    std::string PropertyPath;
};

class TReader : public TFiler {
public:
    TReader(TStream& stream, int bufferSize);
    // Moves the stream back over the bytes read into the buffer but not consumed.
    ~TReader() override;

    // ---- value primitives ("fails" = EReadError "Ungültiger Wert der Eigenschaft") ----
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
    void DiscardValue();
    void DiscardProperty();
    void DiscardSetBody();

    // Bytes that can still follow: those in the buffer plus what the stream holds after
    // its position. Length fields are checked against this before anything is allocated.
    std::int64_t BytesLeft();

    // ---- property level ----
    void ApplyProperty(TPersistent& object);
    void ApplyPropertyValue(TPersistent& object, const TPropertyInfo& property);
    void ApplyCollection(TCollection& collection);
    void DeclareValueProperty(std::string_view name, const TValueReader& reader,
                              const TValueWriter& writer, bool hasData) override;
    void DeclareBinaryProperty(std::string_view name, const TBinaryReader& reader,
                               const TBinaryWriter& writer, bool hasData) override;

    // A component reference by text, applied once the record has been read.
    struct TPendingReference {
        TPersistent* Object;
        const TPropertyInfo* Property;
        std::string Text;
    };

    TComponent* Root = nullptr;
    TComponent* LookupRoot = nullptr;
    std::string PendingPropertyName;
    std::vector<TPendingReference> PendingReferences;

    // One child component record after the root's properties: its class must be that of
    // one of the root's named component fields (else EClassNotFound "Klasse %s nicht
    // gefunden"); the record is applied to the root's component of that name.
    void ReadChildComponent();
    // Sets every pending reference whose path leads to a component under the root;
    // one that does not, and whose text names a window ("Window.Name"), stays pending;
    // the rest are set to none. Setter failures are raised as they are.
    void ResolveReferences();
    // Sets the remaining pending references among the open windows; a reference whose
    // window is not open (or does not own the component) is set to none.
    void ResolveWindowReferences();

protected:
    void ReadBuffer(); // refills the buffer; EReadError "Stream-Read-Fehler" when nothing follows
    // Passes over count bytes (none when count is 0 or less); "Stream-Read-Fehler" when
    // fewer follow.
    void SkipBytes(std::int64_t count);
    // A 4-byte length of units of unitSize bytes: negative fails, more bytes than can
    // follow raises "Stream-Read-Fehler".
    std::int64_t GetLength(int unitSize);
    int m_bufferEnd = 0;
    int m_depth = 0; // nesting of DiscardValue

private:
    int m_applyDepth = 0; // nesting of collections and child records being applied
};
