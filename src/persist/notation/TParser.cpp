#include "persist/notation/TParser.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/Win1252.h"
#include "numtext/NumberText.h"
#include "persist/stream/TStream.h"

#include <array>
#include <cstring>
#include <limits>

namespace {

// Character classes as bits, indexed through unsigned char.
enum : std::uint8_t {
    CBlank = 1,       // 1 to 32
    CSymbolStart = 2, // A-Z a-z _
    CSymbol = 4,      // A-Z a-z _ 0-9
    CDigit = 8,       // 0-9
    CHex = 16,        // 0-9 A-F a-f
    CFloat = 32,      // 0-9 . + - E e
    CSuffix = 64,     // c C d D s S
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 1; c <= 32; ++c)
        t[c] |= CBlank;
    for (int c = 0; c < 256; ++c) {
        bool upper = c >= 'A' && c <= 'Z';
        bool lower = c >= 'a' && c <= 'z';
        bool digit = c >= '0' && c <= '9';
        if (upper || lower || c == '_')
            t[c] |= CSymbolStart | CSymbol;
        if (digit)
            t[c] |= CSymbol | CDigit | CHex | CFloat;
        if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))
            t[c] |= CHex;
    }
    for (char c : {'.', '+', '-', 'E', 'e'})
        t[static_cast<unsigned char>(c)] |= CFloat;
    for (char c : {'c', 'C', 'd', 'D', 's', 'S'})
        t[static_cast<unsigned char>(c)] |= CSuffix;
    return t;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

inline bool Is(char c, std::uint8_t cls) {
    return (kClasses[static_cast<unsigned char>(c)] & cls) != 0;
}

// A hexadecimal digit's value, or 0x100 for any other byte, so that one test of the
// combined pair (hi << 4 | lo) & 0x1100 rejects a bad digit in either place.
constexpr std::array<std::uint16_t, 256> MakeNibbles() {
    std::array<std::uint16_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = 0x100;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = static_cast<std::uint16_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        t[c] = static_cast<std::uint16_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] = static_cast<std::uint16_t>(c - 'a' + 10);
    return t;
}
constexpr std::array<std::uint16_t, 256> kNibbles = MakeNibbles();

[[noreturn]] void RaiseInvalidInteger(std::string_view text) {
    throw EConvertError(FormatMessage(Msg::InvalidInteger, text));
}

} // namespace

TParser::TParser(TStream& input) : m_input(input) {
    try {
        Refill();
        Advance();
    } catch (...) {
        // No destructor runs for a parser that failed to start: move the input back here.
        RestoreInput();
        throw;
    }
}

TParser::~TParser() {
    RestoreInput();
}

// The input stands after the last byte read into the buffer; move it back to the start
// of the current token.
void TParser::RestoreInput() noexcept {
    try {
        m_input.Seek(m_tokenOffset - (m_bufferOffset + m_bufferEnd), TSeekOrigin::Current);
    } catch (...) {
    }
}

// Moves the start of the line that did not fit to the buffer's start, tops the buffer up
// and closes the new window after its last complete line.
void TParser::Refill() {
    if (m_windowEnd < m_bufferEnd)
        m_buffer[m_windowEnd] = m_saved;
    const int kept = m_bufferEnd - m_windowEnd;
    std::memmove(m_buffer, m_buffer + m_windowEnd, static_cast<std::size_t>(kept));
    m_bufferOffset += m_windowEnd;
    m_bufferEnd = kept;
    m_windowEnd = 0;
    m_position = 0;
    while (m_bufferEnd < kParserBufferSize) {
        std::int64_t got = m_input.Read(m_buffer + m_bufferEnd, kParserBufferSize - m_bufferEnd);
        if (got <= 0)
            break;
        m_bufferEnd += static_cast<int>(got);
    }
    int end = m_bufferEnd;
    if (m_bufferEnd == kParserBufferSize) {
        end = 0;
        for (int i = kParserBufferSize - 2; i >= 1; --i) {
            if (m_buffer[i] == '\n') {
                end = i + 1;
                break;
            }
        }
        if (end == 0) {
            // Leave an empty window, so that the state stays consistent.
            m_saved = m_buffer[0];
            m_buffer[0] = 0;
            Fail(Msg::LineTooLong);
        }
    }
    m_windowEnd = end;
    m_saved = m_buffer[end];
    m_buffer[end] = 0;
}

void TParser::SkipBlanks() {
    for (;;) {
        char c = m_buffer[m_position];
        if (c == 0) {
            // Only the sentinel is refilled; a NUL inside the text ends the text.
            if (m_position != m_windowEnd)
                return;
            Refill();
            if (m_buffer[0] == 0)
                return;
            continue;
        }
        if (!Is(c, CBlank))
            return;
        if (c == '\n')
            ++m_lineNumber;
        ++m_position;
    }
}

int TParser::Advance() {
    SkipBlanks();
    m_tokenStart = m_position;
    m_tokenOffset = m_bufferOffset + m_position;
    m_floatSuffix = 0;
    const char* p = m_buffer + m_position;
    char c = *p;
    if (c == 0) {
        m_token = TokenEnd;
    } else if (Is(c, CSymbolStart)) {
        ++p;
        while (Is(*p, CSymbol))
            ++p;
        m_token = TokenSymbol;
        m_position = static_cast<int>(p - m_buffer);
    } else if (c == '\'' || c == '#') {
        ScanString();
    } else if (c == '$') {
        ++p;
        while (Is(*p, CHex))
            ++p;
        m_token = TokenInteger;
        m_position = static_cast<int>(p - m_buffer);
    } else if (c == '-' || Is(c, CDigit)) {
        ++p;
        while (Is(*p, CDigit))
            ++p;
        m_token = TokenInteger;
        if (Is(*p, CFloat)) {
            while (Is(*p, CFloat))
                ++p;
            m_token = TokenFloat;
        }
        if (Is(*p, CSuffix)) {
            m_floatSuffix = *p++;
            m_token = TokenFloat;
        }
        m_position = static_cast<int>(p - m_buffer);
    } else {
        m_token = static_cast<unsigned char>(c);
        ++m_position;
    }
    return m_token;
}

// A string token is a run of quoted parts ('...', '' inside for one apostrophe) and code
// parts (# and decimal digits). The first pass finds its end and whether a code exceeds
// 255; the second decodes it, in place for a byte string (never longer than its text).
void TParser::ScanString() {
    const char* p = m_buffer + m_position;
    bool wide = false;
    for (;;) {
        if (*p == '\'') {
            ++p;
            for (;;) {
                char c = *p;
                if (c == 0 || c == '\r' || c == '\n')
                    Fail(Msg::InvalidString);
                ++p;
                if (c == '\'') {
                    if (*p != '\'')
                        break;
                    ++p;
                }
            }
        } else if (*p == '#') {
            ++p;
            unsigned bounded = 0; // the code's value, saturated at 256
            while (Is(*p, CDigit)) {
                bounded = bounded * 10 + static_cast<unsigned>(*p - '0');
                if (bounded > 256)
                    bounded = 256;
                ++p;
            }
            if (bounded > 255)
                wide = true;
        } else {
            break;
        }
    }
    const char* end = p;
    p = m_buffer + m_position;
    char* out = m_buffer + m_position;
    m_wideText.clear();
    while (p < end) {
        if (*p == '\'') {
            ++p;
            for (;;) {
                char c = *p++;
                if (c == '\'') {
                    if (*p != '\'')
                        break;
                    ++p;
                }
                if (wide)
                    m_wideText.push_back(static_cast<unsigned char>(c));
                else
                    *out++ = c;
            }
        } else {
            ++p;
            std::uint32_t unit = 0; // the code's value modulo 65536
            while (p < end && Is(*p, CDigit)) {
                unit = (unit * 10 + static_cast<std::uint32_t>(*p - '0')) & 0xFFFF;
                ++p;
            }
            if (wide)
                m_wideText.push_back(static_cast<char16_t>(unit));
            else
                *out++ = static_cast<char>(unit);
        }
    }
    m_stringEnd = static_cast<int>(out - m_buffer);
    m_position = static_cast<int>(end - m_buffer);
    m_token = wide ? TokenWideString : TokenString;
}

std::string TParser::TokenText() const {
    if (m_token == TokenString)
        return std::string(m_buffer + m_tokenStart,
                           static_cast<std::size_t>(m_stringEnd - m_tokenStart));
    if (m_token == TokenEnd)
        return std::string();
    return std::string(m_buffer + m_tokenStart,
                       static_cast<std::size_t>(m_position - m_tokenStart));
}

std::int64_t TParser::TokenAsInteger() const {
    const std::string text = TokenText();
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '$') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.size() > 16)
            RaiseInvalidInteger(text);
        std::uint64_t value = 0;
        for (char c : digits) {
            std::uint16_t nibble = kNibbles[static_cast<unsigned char>(c)];
            if (nibble > 15)
                RaiseInvalidInteger(text);
            value = value << 4 | nibble;
        }
        return static_cast<std::int64_t>(value); // two's complement: sixteen F digits give -1
    }
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.remove_prefix(1);
    if (digits.empty())
        RaiseInvalidInteger(text);
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t value = 0;
    for (char c : digits) {
        if (!Is(c, CDigit))
            RaiseInvalidInteger(text);
        unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (limit - digit) / 10)
            RaiseInvalidInteger(text);
        value = value * 10 + digit;
    }
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

long double TParser::TokenAsFloat() const {
    std::string text = TokenText();
    if (m_floatSuffix != 0 && !text.empty())
        text.pop_back();
    // Floats in the component text always use "." whatever the regional settings say.
    return ParseNumber(text, '.');
}

void TParser::RequireToken(int kind) const {
    if (m_token == kind)
        return;
    switch (kind) {
    case TokenSymbol:
        Fail(Msg::IdentifierExpected);
    case TokenString:
    case TokenWideString:
        Fail(Msg::StringExpected);
    case TokenInteger:
    case TokenFloat:
        Fail(Msg::NumberExpected);
    default:
        Fail(FormatMessage(Msg::CharExpected, std::string(1, static_cast<char>(kind))));
    }
}

bool TParser::IsSymbol(std::string_view word) const {
    return m_token == TokenSymbol &&
           SameTextAscii(std::string_view(m_buffer + m_tokenStart,
                                          static_cast<std::size_t>(m_position - m_tokenStart)),
                         word);
}

void TParser::RequireSymbol(std::string_view word) const {
    if (!IsSymbol(word))
        Fail(FormatMessage(Msg::SymbolExpected, word));
}

std::string TParser::DottedIdentifier() {
    RequireToken(TokenSymbol);
    const char* p = m_buffer + m_position;
    while (*p == '.') {
        if (!Is(p[1], CSymbolStart))
            Fail(Msg::IdentifierExpected);
        p += 2;
        while (Is(*p, CSymbol))
            ++p;
        m_position = static_cast<int>(p - m_buffer);
    }
    return TokenText();
}

// Pairs of hexadecimal digits become bytes, at most 256 in one step; blanks and line
// breaks may stand between bytes, not inside one.
void TParser::ReadHexBlock(TStream& buffer) {
    unsigned char bytes[256];
    SkipBlanks();
    while (m_buffer[m_position] != '}') {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(m_buffer + m_position);
        int count = 0;
        while (count < 256) {
            // The second byte may lie one past the sentinel: the buffer has room for it,
            // and the sentinel in the first place already rejects the pair.
            unsigned pair = static_cast<unsigned>(kNibbles[p[0]]) << 4 | kNibbles[p[1]];
            if (pair & 0x1100)
                break;
            bytes[count++] = static_cast<unsigned char>(pair);
            p += 2;
        }
        if (count == 0)
            Fail(Msg::InvalidBinary);
        buffer.WriteBuffer(bytes, count);
        m_position += 2 * count;
        SkipBlanks();
    }
    Advance();
}

void TParser::Fail(std::string_view message) const {
    throw EParserError(FormatMessage(Msg::ParseError, message, m_lineNumber));
}
