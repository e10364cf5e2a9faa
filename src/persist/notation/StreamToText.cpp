/*
 * Turns a binary component stream into component text by reading it through a TReader and writing
 * through a TWriter. TTextRenderer walks one component record recursively: its prefix and two
 * names, its property lines up to an end marker, then its child components up to a second end
 * marker, indenting two blanks per level. Each value is rendered according to its peeked tag, and
 * lists, collections and child components nest back through the same methods. One depth counter,
 * m_depth, is handed to a TNestingLevel at every nested component, list and collection.
 * ConvertStreamToText consumes the signature first, renders the root at level 0 and then flushes
 * the writer.
 */
#include "persist/notation/StreamToText.h"

#include "base/LittleEndian.h"
#include "numtext/NumberText.h"
#include "persist/stream/TFiler.h"
#include "persist/stream/TStream.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A line carries at most this many characters of a string; longer ones continue with " +".
constexpr int kCharsPerLine = 64;
// Binary values are read and rendered this many bytes (one line of hex digits) at a time.
constexpr int kBinaryBytesPerLine = 32;

class TTextRenderer {
public:
    TTextRenderer(TReader& reader, TWriter& writer) : m_reader(reader), m_writer(writer) {}

    void Component(int level);

private:
    void Put(std::string_view text) {
        m_writer.PutRaw(text.data(), static_cast<std::int64_t>(text.size()));
    }
    void NewLine() { Put("\r\n"); }
    void Indent(int level);
    void Integer(std::int64_t value);
    void Float(long double value, std::string_view suffix);
    void PropertyLine(int level);
    void Value(int level);
    void List(int level);
    void Collection(int level);
    void Set();
    void Binary(int level);
    // Strings of bytes (char) and of 16-bit units (char16_t) share the piece rules.
    template <typename Unit> void Quoted(const Unit* units, std::size_t length, int level);

    TReader& m_reader;
    TWriter& m_writer;
    // Shared by every nesting step; Set and Binary do not take a level of it.
    int m_depth = 0;
};

void TTextRenderer::Indent(int level) {
    static constexpr std::string_view kSpaces =
        "                                                                "; // 64 blanks
    // Counted in 64 bits and written in pieces of at most 64 blanks, so level 40 writes 80 blanks
    // as 64 and then 16.
    std::int64_t count = std::int64_t{level} * 2;
    while (count > 0) {
        std::int64_t chunk = count < 64 ? count : 64;
        m_writer.PutRaw(kSpaces.data(), chunk);
        count -= chunk;
    }
}

void TTextRenderer::Integer(std::int64_t value) {
    // The longest int64 text is 20 characters (a sign and 19 digits), so to_chars always fits
    // here.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    m_writer.PutRaw(digits, result.ptr - digits);
}

// Floats in the component text always use "." whatever the regional settings say.
void TTextRenderer::Float(long double value, std::string_view suffix) {
    Put(FormatNumber(value, '.'));
    Put(suffix);
}

void TTextRenderer::Component(int level) {
    std::uint8_t flags = 0;
    std::int32_t childPosition = 0;
    // The prefix and the class name come before the component name and must be read in this order;
    // the header becomes e.g. "object Name: TClass [3]", and "inherited" wins over "inline" when
    // both flags are set.
    m_reader.GetPrefix(flags, childPosition);
    std::string className = m_reader.GetName();
    std::string componentName = m_reader.GetName();
    Indent(level);
    if (flags & ffInherited)
        Put("inherited ");
    else if (flags & ffInline)
        Put("inline ");
    else
        Put("object ");
    if (!componentName.empty()) {
        Put(componentName);
        Put(": ");
    }
    Put(className);
    if (flags & ffChildPos) {
        Put(" [");
        Integer(childPosition);
        Put("]");
    }
    NewLine();
    while (!m_reader.AtEndMarker())
        PropertyLine(level + 1);
    // The first end marker closes the properties; the children follow up to a second marker, which
    // the next call consumes.
    m_reader.GetListEnd();
    while (!m_reader.AtEndMarker()) {
        TNestingLevel nesting(m_depth);
        Component(level + 1);
    }
    m_reader.GetListEnd();
    Indent(level);
    Put("end");
    NewLine();
}

void TTextRenderer::PropertyLine(int level) {
    Indent(level);
    Put(m_reader.GetName());
    Put(" = ");
    Value(level);
    NewLine();
}

void TTextRenderer::Value(int level) {
    switch (m_reader.PeekTag()) {
    case TValueType::Int8:
    case TValueType::Int16:
    case TValueType::Int32:
    case TValueType::Int64:
        // Every integer width is read as a 64-bit value, so the text never shows which width was
        // stored.
        Integer(m_reader.GetInt64());
        return;
    case TValueType::Extended:
        Float(m_reader.GetExtended(), "");
        return;
    case TValueType::Single:
        Float(m_reader.GetSingle(), "s");
        return;
    case TValueType::Currency:
        // The suffix letters s, c and d are the ones the tokenizer accepts after a float, so the
        // kind survives a round trip.
        Float(static_cast<long double>(m_reader.GetCurrency()), "c");
        return;
    case TValueType::Date:
        Float(m_reader.GetDate(), "d");
        return;
    case TValueType::Ident:
    case TValueType::False:
    case TValueType::True:
    case TValueType::Nil:
    case TValueType::Null:
        // False, True, Nil and Null are written as the identifiers the reader gives for them.
        Put(m_reader.GetIdentifier());
        return;
    case TValueType::String:
    case TValueType::LString: {
        std::string text = m_reader.GetString();
        Quoted(text.data(), text.size(), level);
        return;
    }
    case TValueType::WString: {
        TWideString units = m_reader.GetWideString();
        Quoted(units.data(), units.size(), level);
        return;
    }
    case TValueType::Binary:
        Binary(level);
        return;
    case TValueType::Set:
        Set();
        return;
    case TValueType::List:
        List(level);
        return;
    case TValueType::Collection:
        Collection(level);
        return;
    }
    // Tags 20 to 255 are no value kinds.
    m_reader.GetTag();
    RaiseInvalidValue();
}

void TTextRenderer::List(int level) {
    TNestingLevel nesting(m_depth);
    m_reader.GetTag();
    // The closing ")" follows the last value directly: a list of 1 and 2 at level 1 gives "(",
    // then "    1" and "    2)" on lines of their own.
    Put("(");
    while (!m_reader.AtEndMarker()) {
        NewLine();
        Indent(level + 1);
        Value(level + 1);
    }
    m_reader.GetListEnd();
    Put(")");
}

void TTextRenderer::Collection(int level) {
    TNestingLevel nesting(m_depth);
    m_reader.GetTag();
    Put("<");
    while (!m_reader.AtEndMarker()) {
        NewLine();
        Indent(level + 1);
        Put("item");
        // The index " [n]" is written only when the item starts with an integer tag; the item's
        // properties sit at level + 2.
        if (IsIntegerTag(m_reader.PeekTag())) {
            Put(" [");
            Integer(m_reader.GetInteger());
            Put("]");
        }
        NewLine();
        m_reader.GetListBegin();
        while (!m_reader.AtEndMarker())
            PropertyLine(level + 2);
        m_reader.GetListEnd();
        Indent(level + 1);
        Put("end");
    }
    m_reader.GetListEnd();
    Put(">");
}

void TTextRenderer::Set() {
    m_reader.GetTag();
    Put("[");
    bool first = true;
    for (;;) {
        // An empty name ends the set, so an empty set is "[]" and no end marker is read.
        std::string name = m_reader.GetName();
        if (name.empty())
            break;
        if (!first)
            Put(", ");
        Put(name);
        first = false;
    }
    Put("]");
}

// The two upper-case hexadecimal digits of every byte value, high nibble first.
constexpr auto kHexPairs = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (int i = 0; i < 256; ++i) {
        // For example, byte 0xA5 (165) puts 'A' at index 330 and '5' at index 331.
        pairs[2 * i] = digits[i >> 4];
        pairs[2 * i + 1] = digits[i & 0x0F];
    }
    return pairs;
}();

void TTextRenderer::Binary(int level) {
    m_reader.GetTag();
    unsigned char field[4];
    m_reader.GetRaw(field, 4);
    // The byte count is stored as four little-endian bytes after the tag.
    const std::int32_t length = LoadLittleEndian<std::int32_t>(field);
    Put("{");
    // Checked before any byte is read; a length of zero or below skips both this check and the
    // loop and yields "{}".
    if (length > 0 && length > m_reader.BytesLeft())
        RaiseReadError();
    // One line: CR LF, the indentation, 64 digits; the indentation is copied in once.
    const std::int64_t indent = std::int64_t{level + 1} * 2;
    // Values under 32 bytes stay on the brace's line; longer ones put each chunk on its own line.
    // With 40 bytes at level 1 the prefix is 6 characters, so it writes 6 + 64 and then 6 + 16,
    // and "}" follows the last digit.
    const bool ownLines = length >= kBinaryBytesPerLine;
    std::string line(ownLines ? static_cast<std::size_t>(2 + indent) : 0, ' ');
    if (ownLines) {
        line[0] = '\r';
        line[1] = '\n';
    }
    const std::size_t digitsAt = line.size();
    line.resize(digitsAt + 2 * kBinaryBytesPerLine);
    unsigned char bytes[kBinaryBytesPerLine];
    std::int32_t left = length;
    while (left > 0) {
        int chunk = left < kBinaryBytesPerLine ? left : kBinaryBytesPerLine;
        m_reader.GetRaw(bytes, chunk);
        char* digits = line.data() + digitsAt;
        for (int i = 0; i < chunk; ++i)
            std::memcpy(digits + 2 * i, kHexPairs.data() + 2 * bytes[i], 2);
        m_writer.PutRaw(line.data(), static_cast<std::int64_t>(digitsAt) + 2 * chunk);
        left -= chunk;
    }
    Put("}");
}

// The pieces of a string: quoted runs of units 32 to 255 other than the apostrophe,
// and "#" codes for every other unit; at most 64 characters (a code counts as one) on a
// line, continued with " +". Longer strings start on a line of their own.
template <typename Unit>
void TTextRenderer::Quoted(const Unit* units, std::size_t length, int level) {
    // The empty string needs an explicit pair of quotes, since the loop below writes no piece for
    // it.
    if (length == 0) {
        Put("''");
        return;
    }
    auto quotable = [](Unit unit) {
        // Going through the unsigned type keeps char bytes above 127 from sign-extending, so the
        // char -23 is code 233 and quotable.
        auto code = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Unit>>(unit));
        return code >= 32 && code != 39 && code <= 255;
    };
    // A string of more than 64 units starts on a fresh line at level + 1.
    if (length > kCharsPerLine) {
        NewLine();
        Indent(level + 1);
    }
    // Pieces are collected here and handed to the writer once per line.
    char piece[kCharsPerLine * 7 + 8];
    int used = 0;
    int count = 0;
    std::size_t i = 0;
    while (i < length) {
        if (quotable(units[i])) {
            piece[used++] = '\'';
            // The run stops at the line limit, so one run can be split and re-quoted on the next
            // line.
            while (i < length && count < kCharsPerLine && quotable(units[i])) {
                piece[used++] = static_cast<char>(units[i]);
                ++i;
                ++count;
            }
            piece[used++] = '\'';
        } else {
            piece[used++] = '#';
            auto code =
                static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Unit>>(units[i]));
            used = static_cast<int>(std::to_chars(piece + used, piece + sizeof piece, code).ptr -
                                    piece);
            ++i;
            ++count;
        }
        // The break happens only when units remain, so exactly 64 units give no trailing " +"; 130
        // quotable units give lines of 64, 64 and 2.
        if (count == kCharsPerLine && i < length) {
            m_writer.PutRaw(piece, used);
            used = 0;
            Put(" +");
            NewLine();
            Indent(level + 1);
            count = 0;
        }
    }
    m_writer.PutRaw(piece, used);
}

} // namespace

void ConvertStreamToText(TStream& input, TStream& output) {
    TReader reader(input, kFilerBufferSize);
    // Released before the reader: its destructor writes what was produced up to a failure.
    TWriter writer(output, kFilerBufferSize);
    // The signature is consumed first, so the renderer starts at the root record's prefix.
    reader.GetSignature();
    TTextRenderer(reader, writer).Component(0);
    writer.FlushBuffer();
}
