#include "persist/notation/TextToStream.h"

#include "base/Failures.h"
#include "base/Messages.h"
#include "persist/notation/TParser.h"
#include "persist/stream/TFiler.h"
#include "persist/stream/TStream.h"

#include <cmath>
#include <string>

namespace {

// Magnitudes from which rounding to the narrower type overflows (round to nearest: the
// midpoint between the largest finite value and the next power of two rounds up).
constexpr long double kSingleOverflow = 0x1p128L - 0x1p103L;
constexpr long double kDoubleOverflow = 0x1p1024L - 0x1p970L;
constexpr long double kInt64Limit = 0x1p63L;

// The grammar of the component text: objects, properties and values.
class TTextReader {
public:
    TTextReader(TParser& parser, TWriter& writer) : m_parser(parser), m_writer(writer) {}

    void ReadObject(int depth);

private:
    void ReadProperty(int depth);
    void ReadValue(int depth);
    void ReadString();
    void ReadFloat();
    void ReadSet();
    std::int32_t ReadIndex();
    bool AtObjectKeyword() const;
    // Lists, collections and child records nest at most kMaxNestingDepth levels deep.
    void EnterLevel(int depth) const {
        if (depth > kMaxNestingDepth)
            m_parser.Fail(Msg::InvalidPropertyValue);
    }

    TParser& m_parser;
    TWriter& m_writer;
};

bool TTextReader::AtObjectKeyword() const {
    return m_parser.IsSymbol("END") || m_parser.IsSymbol("OBJECT") ||
           m_parser.IsSymbol("INHERITED") || m_parser.IsSymbol("INLINE");
}

void TTextReader::ReadObject(int depth) {
    std::uint8_t flags = 0;
    if (m_parser.IsSymbol("INHERITED"))
        flags = ffInherited;
    else if (m_parser.IsSymbol("INLINE"))
        flags = ffInline;
    else
        m_parser.RequireSymbol("OBJECT");
    m_parser.Advance();

    m_parser.RequireToken(TokenSymbol);
    std::string className = m_parser.TokenText();
    std::string componentName;
    if (m_parser.Advance() == ':') {
        m_parser.Advance();
        m_parser.RequireToken(TokenSymbol);
        componentName = std::move(className);
        className = m_parser.TokenText();
        m_parser.Advance();
    }
    const std::int32_t position = ReadIndex();
    if (position >= 0)
        flags |= ffChildPos;
    m_writer.PutPrefix(flags, position);
    m_writer.PutName(className);
    m_writer.PutName(componentName);

    while (!AtObjectKeyword())
        ReadProperty(depth);
    m_writer.PutListEnd();
    while (!m_parser.IsSymbol("END")) {
        EnterLevel(depth + 1);
        ReadObject(depth + 1);
    }
    m_writer.PutListEnd();
    m_parser.Advance();
}

// An optional "[n]" after an object header or "item": the low 32 bits of n, else -1.
std::int32_t TTextReader::ReadIndex() {
    if (m_parser.Token() != '[')
        return -1;
    m_parser.Advance();
    m_parser.RequireToken(TokenInteger);
    const auto index =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(m_parser.TokenAsInteger()));
    m_parser.Advance();
    m_parser.RequireToken(']');
    m_parser.Advance();
    return index;
}

void TTextReader::ReadProperty(int depth) {
    m_parser.RequireToken(TokenSymbol);
    std::string name = m_parser.TokenText();
    m_parser.Advance();
    while (m_parser.Token() == '.') {
        m_parser.Advance();
        m_parser.RequireToken(TokenSymbol);
        name += '.';
        name += m_parser.TokenText();
        m_parser.Advance();
    }
    m_writer.PutName(name);
    m_parser.RequireToken('=');
    m_parser.Advance();
    ReadValue(depth);
}

void TTextReader::ReadValue(int depth) {
    switch (m_parser.Token()) {
    case TokenSymbol:
        m_writer.PutIdentifier(m_parser.DottedIdentifier());
        m_parser.Advance();
        return;
    case TokenString:
    case TokenWideString:
        ReadString();
        return;
    case TokenInteger:
        m_writer.PutInt64(m_parser.TokenAsInteger());
        m_parser.Advance();
        return;
    case TokenFloat:
        ReadFloat();
        m_parser.Advance();
        return;
    case '[':
        ReadSet();
        return;
    case '(':
        EnterLevel(depth + 1);
        m_parser.Advance();
        m_writer.PutListBegin();
        while (m_parser.Token() != ')')
            ReadValue(depth + 1);
        m_writer.PutListEnd();
        m_parser.Advance();
        return;
    case '{':
        m_writer.PutBinary([this](TStream& bytes) { m_parser.ReadHexBlock(bytes); });
        m_parser.Advance();
        return;
    case '<':
        EnterLevel(depth + 1);
        m_parser.Advance();
        m_writer.PutTag(TValueType::Collection);
        while (m_parser.Token() != '>') {
            m_parser.RequireSymbol("item");
            m_parser.Advance();
            const std::int32_t index = ReadIndex();
            if (index != -1)
                m_writer.PutInteger(index);
            m_writer.PutListBegin();
            while (!m_parser.IsSymbol("end"))
                ReadProperty(depth + 1);
            m_writer.PutListEnd();
            m_parser.Advance();
        }
        m_writer.PutListEnd();
        m_parser.Advance();
        return;
    default:
        m_parser.Fail(Msg::InvalidPropertyValue);
    }
}

// Pieces joined with "+" form one value. A piece with a code above 255 makes the whole
// value a wide string, whatever the order of the pieces: the renderer cuts long wide
// strings into pieces of which some may hold only bytes.
void TTextReader::ReadString() {
    bool wide = m_parser.Token() == TokenWideString;
    std::string bytes;
    std::u16string units;
    if (wide)
        units = m_parser.TokenUnits();
    else
        bytes = m_parser.TokenText();
    while (m_parser.Advance() == '+') {
        m_parser.Advance();
        if (m_parser.Token() == TokenWideString && !wide) {
            units.assign(bytes.begin(), bytes.end());
            for (char16_t& unit : units)
                unit = static_cast<unsigned char>(unit);
            wide = true;
        }
        if (m_parser.Token() == TokenWideString) {
            units += m_parser.TokenUnits();
        } else if (m_parser.Token() == TokenString) {
            const std::string piece = m_parser.TokenText();
            if (wide)
                for (char c : piece)
                    units.push_back(static_cast<unsigned char>(c));
            else
                bytes += piece;
        } else {
            m_parser.Fail(Msg::StringExpected);
        }
    }
    if (wide)
        m_writer.PutWideString(units);
    else
        m_writer.PutString(bytes);
}

void TTextReader::ReadFloat() {
    const long double value = m_parser.TokenAsFloat();
    switch (m_parser.FloatSuffix()) {
    case 's':
    case 'S':
        if (std::fabs(value) >= kSingleOverflow)
            throw EOverflow(std::string(Msg::Overflow));
        m_writer.PutSingle(static_cast<float>(value));
        return;
    case 'c':
    case 'C': {
        // The text holds the count of ten-thousandths; ties round to even.
        const long double count = std::nearbyint(value);
        if (count < -kInt64Limit || count >= kInt64Limit)
            throw EInvalidOp(std::string(Msg::InvalidOp));
        m_writer.PutCurrency(static_cast<std::int64_t>(count));
        return;
    }
    case 'd':
    case 'D':
        if (std::fabs(value) >= kDoubleOverflow)
            throw EOverflow(std::string(Msg::Overflow));
        m_writer.PutDate(static_cast<double>(value));
        return;
    default:
        m_writer.PutExtended(value);
    }
}

// "[" names or numbers separated by "," "]"; a number element is written as its text.
void TTextReader::ReadSet() {
    m_parser.Advance();
    m_writer.PutTag(TValueType::Set);
    if (m_parser.Token() != ']') {
        for (;;) {
            if (m_parser.Token() != TokenInteger && m_parser.Token() != TokenSymbol)
                m_parser.Fail(Msg::IdentifierExpected);
            m_writer.PutName(m_parser.TokenText());
            if (m_parser.Advance() == ']')
                break;
            m_parser.RequireToken(',');
            m_parser.Advance();
        }
    }
    m_writer.PutName("");
    m_parser.Advance();
}

} // namespace

void ConvertTextToStream(TStream& input, TStream& output) {
    // Released in reverse order: the writer flushes, then the parser moves the input back
    // to its current token; also when reading fails.
    TParser parser(input);
    TWriter writer(output, kFilerBufferSize);
    writer.PutSignature();
    TTextReader(parser, writer).ReadObject(0);
    // The release flushes too, but cannot report a failure of the output.
    writer.FlushBuffer();
}
