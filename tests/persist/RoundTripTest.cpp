// Random component streams rendered as text must parse back into streams that render to
// the same text and decode to the same values, up to the parser's normalisations.
#include "numtext/NumberText.h"
#include "persist/notation/StreamToText.h"
#include "persist/notation/TextToStream.h"
#include "persist/stream/TFiler.h"
#include "persist/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace round_trip_test {

namespace {

// Writes a random component stream that depends only on the seed: one root with random flags,
// names and property values, plus up to two children at each of the first two levels.
class TRandomStream {
public:
    explicit TRandomStream(std::uint32_t seed) : m_random(seed) {}

    void Write(TStream& output) {
        TWriter writer(output, kFilerBufferSize);
        writer.PutSignature();
        Component(writer, 0);
        // Pushes the writer's buffered bytes into output before the writer goes away.
        writer.FlushBuffer();
    }

private:
    // Below(n) returns a value from 0 to n-1, so n must be at least 1; Between includes both
    // bounds.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(m_random);
    }

    // Names the parser reads as symbols; property names avoid the keywords.
    std::string Symbol(int maxLength = 12) {
        static const char first[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
        static const char rest[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";
        // sizeof - 1 leaves out the closing NUL. The first character is never a digit, and the
        // total length runs from 1 to maxLength.
        std::string name(1, first[Below(sizeof first - 1)]);
        for (int n = Below(maxLength); n > 0; --n)
            name += rest[Below(sizeof rest - 1)];
        return name;
    }
    std::string DottedName() {
        // The leading "P" keeps property names off the keywords. Each further dotted segment
        // follows with chance 1/4, again and again.
        std::string name = "P" + Symbol();
        while (Below(4) == 0)
            name += "." + Symbol();
        return name;
    }

    std::string Bytes(int maxLength) {
        // The length runs from 0 to maxLength. About a third of the bytes are arbitrary; the rest
        // come from the seven bytes of the literal, which include a space, a quote, '#' and a
        // carriage return.
        std::string bytes(static_cast<std::size_t>(Below(maxLength + 1)), '\0');
        for (char& c : bytes)
            c = static_cast<char>(Below(3) == 0 ? Below(256) : "ab '#\r\xFC"[Below(7)]);
        return bytes;
    }

    void Component(TWriter& writer, int level) {
        // Six flag combinations; ffInline and ffChildPos never appear together.
        static const std::uint8_t kFlags[] = {
            0, ffInherited, ffInline, ffInherited | ffInline, ffChildPos, ffInherited | ffChildPos};
        const std::uint8_t flags = kFlags[Below(6)];
        writer.PutPrefix(flags, static_cast<std::int32_t>(Between(0, 70000)));
        writer.PutName(Symbol(30));
        // A third of the components have an empty name.
        writer.PutName(Below(3) == 0 ? std::string() : Symbol());
        for (int n = Below(6); n > 0; --n) {
            writer.PutName(DottedName());
            Value(writer, level);
        }
        writer.PutListEnd();
        // Children are written only at levels 0 and 1, so components nest at most three deep.
        for (int n = level < 2 ? Below(3) : 0; n > 0; --n)
            Component(writer, level + 1);
        writer.PutListEnd();
    }

    void Value(TWriter& writer, int level, bool inList = false) {
        // Below levels 3 it draws 17 cases, where 14 is a list and 15 and 16 fall to the
        // collection. From level 3 on, only cases 0 to 13 remain, which have no nesting and so
        // bound the recursion.
        switch (Below(level < 3 ? 17 : 14)) {
        case 0:
            // A right shift of 0 to 31 bits spreads the magnitudes, so small values that fit
            // narrower integer tags also occur.
            writer.PutInteger(
                static_cast<std::int32_t>(Between(INT32_MIN, INT32_MAX) >> Below(32)));
            return;
        case 1:
            writer.PutInt64(Between(INT64_MIN, INT64_MAX) >> Below(64));
            return;
        case 2: {
            // Finite extended values of any magnitude, also integral ones.
            long double value =
                std::ldexp(static_cast<long double>(Between(-(1LL << 62), 1LL << 62)),
                           static_cast<int>(Between(-13000, 13000)) >> Below(14));
            writer.PutExtended(Below(4) == 0 ? std::trunc(value) : value);
            return;
        }
        case 3: {
            float value;
            // Random bit patterns are drawn again until the value is finite, which keeps NaN and
            // infinities out.
            do
                value = std::bit_cast<float>(static_cast<std::uint32_t>(Between(0, UINT32_MAX)));
            while (!std::isfinite(value));
            writer.PutSingle(value);
            return;
        }
        case 4:
            // Counts whose 15-digit rendering still lies in the 64-bit range.
            writer.PutCurrency(Between(INT64_MIN, INT64_MAX) >> (1 + Below(63)));
            return;
        case 5: {
            double value;
            do
                value = std::bit_cast<double>(
                    static_cast<std::uint64_t>(Between(INT64_MIN, INT64_MAX)));
            while (!std::isfinite(value));
            writer.PutDate(value);
            return;
        }
        case 6:
        case 7:
            // A quarter of the strings run up to 400 bytes; the rest run up to 70.
            writer.PutString(Bytes(Below(4) == 0 ? 400 : 70));
            return;
        case 8: {
            // Up to 149 units. Half of the strings let a third of their units exceed 255; the
            // others stay within byte range.
            std::u16string units(static_cast<std::size_t>(Below(150)), u'\0');
            const bool wide = Below(2) == 0;
            for (char16_t& unit : units)
                unit = static_cast<char16_t>(wide && Below(3) == 0 ? Below(65536) : Below(256));
            writer.PutWideString(units);
            return;
        }
        case 9: {
            static const char* kWords[] = {"True", "false", "NIL"};
            // The fixed words have mixed case. "Null" appears only outside lists, and any word may
            // get dotted segments.
            std::string word = Below(4) == 0 ? kWords[Below(3)] : Symbol();
            if (!inList && Below(10) == 0)
                word = "Null"; // the null value cannot stand in a list
            while (Below(4) == 0)
                word += "." + Symbol();
            writer.PutIdentifier(word);
            return;
        }
        case 10:
            writer.PutBoolean(Below(2) == 0);
            return;
        case 11: {
            const std::string bytes = Bytes(Below(3) == 0 ? 200 : 40);
            writer.PutBinary([&](TStream& s) {
                s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            });
            return;
        }
        case 12:
        case 13:
            // A set is a run of names, some of them numbers, ended by an empty name.
            writer.PutTag(TValueType::Set);
            for (int n = Below(5); n > 0; --n)
                writer.PutName(Below(4) == 0 ? std::to_string(Between(-99, 99999)) : Symbol());
            writer.PutName("");
            return;
        case 14:
            writer.PutListBegin();
            for (int n = Below(4); n > 0; --n)
                Value(writer, level + 1, true);
            writer.PutListEnd();
            return;
        default:
            writer.PutTag(TValueType::Collection);
            for (int n = Below(3); n > 0; --n) {
                if (Below(2) == 0) {
                    // An index of -1 is written as 0, because the description treats -1 as no
                    // index.
                    std::int32_t index = static_cast<std::int32_t>(Between(-5, 100000));
                    writer.PutInteger(index == -1 ? 0 : index);
                }
                writer.PutListBegin();
                for (int p = Below(3); p > 0; --p) {
                    writer.PutName(DottedName());
                    Value(writer, level + 1);
                }
                writer.PutListEnd();
            }
            writer.PutListEnd();
        }
    }

    std::mt19937 m_random;
};

// A description of a stream's decoded values in which what the parser may change is
// normalised: integer kinds, integral extended values, wide strings of bytes, an
// inline flag beside the inherited one, digits beyond the 15th.
class TCanonical {
public:
    explicit TCanonical(TStream& input) : m_reader(input, kFilerBufferSize) {}

    std::string Describe() {
        m_reader.GetSignature();
        Component();
        return m_out;
    }

private:
    void Component() {
        std::uint8_t flags = 0;
        std::int32_t position = -1;
        m_reader.GetPrefix(flags, position);
        // The inherited flag wins over inline, so a parser that adds or drops inline beside
        // inherited gives the same description.
        m_out += (flags & ffInherited) ? "inherited " : (flags & ffInline) ? "inline " : "object ";
        // A position is shown only with ffChildPos and when it is not negative.
        if ((flags & ffChildPos) && position >= 0)
            m_out += "[" + std::to_string(position) + "] ";
        m_out += m_reader.GetName() + ":" + m_reader.GetName() + "{";
        while (!m_reader.AtEndMarker()) {
            m_out += m_reader.GetName() + "=";
            Value();
            m_out += ";";
        }
        m_reader.GetListEnd();
        while (!m_reader.AtEndMarker())
            Component();
        m_reader.GetListEnd();
        m_out += "}";
    }

    static std::string Number(long double value) { return FormatNumber(value, '.'); }

    void Value() {
        switch (m_reader.PeekTag()) {
        case TValueType::Int8:
        case TValueType::Int16:
        case TValueType::Int32:
        case TValueType::Int64:
            // Every integer width reads back as Int64, so the width the parser chooses does not
            // matter.
            m_out += "N" + std::to_string(m_reader.GetInt64());
            return;
        case TValueType::Extended: {
            const std::string text = Number(m_reader.GetExtended());
            // If the formatted text has only a sign and digits, it is described as an integer "N".
            // It then matches the same value stored with an integer tag.
            const bool integral = text.find_first_not_of("-0123456789") == std::string::npos;
            m_out += (integral ? "N" : "F") + text;
            return;
        }
        case TValueType::Single: {
            const float value = m_reader.GetSingle();
            // Singles compare by bit pattern, except that value == 0 also holds for -0, so both
            // zeros give "0".
            m_out += "S" + (value == 0 ? "0" : std::to_string(std::bit_cast<std::uint32_t>(value)));
            return;
        }
        case TValueType::Currency:
            m_out += "Y" + Number(static_cast<long double>(m_reader.GetCurrency()));
            return;
        case TValueType::Date:
            m_out += "D" + Number(m_reader.GetDate());
            return;
        case TValueType::String:
        case TValueType::LString:
            m_out += "T" + m_reader.GetString();
            return;
        case TValueType::WString: {
            const std::u16string units = m_reader.GetWideString();
            bool wide = false;
            for (char16_t unit : units)
                wide = wide || unit > 255;
            // A wide string whose units all fit in a byte is described like a plain string "T".
            // Otherwise each unit adds its low byte, then its high byte.
            std::string text = wide ? "W" : "T";
            for (char16_t unit : units) {
                text += static_cast<char>(unit & 0xFF);
                if (wide)
                    text += static_cast<char>(unit >> 8);
            }
            m_out += text;
            return;
        }
        case TValueType::Binary: {
            m_reader.GetTag();
            unsigned char length[4];
            m_reader.GetRaw(length, 4);
            // Only the low three length bytes are combined; the payloads written here are at most
            // 200 bytes.
            std::string bytes(length[0] | length[1] << 8 | length[2] << 16, '\0');
            m_reader.GetRaw(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            m_out += "B" + bytes;
            return;
        }
        case TValueType::Set:
            m_reader.GetTag();
            m_out += "[";
            // Names are read until the empty name that ends the set.
            for (std::string name; !(name = m_reader.GetName()).empty();)
                m_out += name + ",";
            m_out += "]";
            return;
        case TValueType::List:
            m_reader.GetListBegin();
            m_out += "(";
            while (!m_reader.AtEndMarker()) {
                Value();
                m_out += ",";
            }
            m_reader.GetListEnd();
            m_out += ")";
            return;
        case TValueType::Collection:
            m_reader.GetTag();
            m_out += "<";
            while (!m_reader.AtEndMarker()) {
                // An item may be preceded by an integer index; -1 is left out of the description.
                const TValueType tag = m_reader.PeekTag();
                if (tag == TValueType::Int8 || tag == TValueType::Int16 ||
                    tag == TValueType::Int32) {
                    const std::int32_t index = m_reader.GetInteger();
                    if (index != -1)
                        m_out += "#" + std::to_string(index);
                }
                m_reader.GetListBegin();
                m_out += "item{";
                while (!m_reader.AtEndMarker()) {
                    m_out += m_reader.GetName() + "=";
                    Value();
                    m_out += ";";
                }
                m_reader.GetListEnd();
                m_out += "}";
            }
            m_reader.GetListEnd();
            m_out += ">";
            return;
        default:
            // Any tag not listed above is read with GetIdentifier; the writer's Boolean and
            // identifier cases have no case of their own here.
            m_out += "I" + m_reader.GetIdentifier();
        }
    }

    TReader m_reader;
    std::string m_out;
};

std::string Render(TMemoryStream& stream) {
    stream.SetPosition(0);
    TMemoryStream text;
    ConvertStreamToText(stream, text);
    return std::string(text.View());
}

std::string Describe(TMemoryStream& stream) {
    stream.SetPosition(0);
    return TCanonical(stream).Describe();
}

} // namespace

// For 400 fixed seeds, the rendered text must parse with all of its input used. It must render
// back to the identical text and match the original's description. ASSERT stops at the first seed
// that fails.
TEST(RoundTrip, RenderedTextParsesBackToTheSameTextAndValues) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        TMemoryStream original;
        TRandomStream(seed).Write(original);
        const std::string text = Render(original);

        TMemoryStream textStream, parsed;
        textStream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
        textStream.SetPosition(0);
        ConvertTextToStream(textStream, parsed);
        EXPECT_EQ(textStream.Position(), textStream.Size()) << "seed " << seed;

        ASSERT_EQ(Render(parsed), text) << "seed " << seed;
        ASSERT_EQ(Describe(parsed), Describe(original)) << "seed " << seed;
    }
}

} // namespace round_trip_test
