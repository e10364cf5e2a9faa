#pragma once
// The tokenizer of the component text. It scans the text through one window of
// kParserBufferSize bytes that always ends at a line boundary (or at the end of the input)
// and is closed by a NUL sentinel, so memory does not grow with the size of the text.
// Releasing the parser moves the input back to the start of the current token.
#include <cstdint>
#include <string>
#include <string_view>

class TStream;

// Token kinds; a character token's kind is the value of its byte (33 to 255).
enum TTokenKind : int {
    TokenEnd = 0,
    TokenSymbol = 1,
    TokenString = 2,
    TokenInteger = 3,
    TokenFloat = 4,
    TokenWideString = 5,
};

inline constexpr int kParserBufferSize = 4096;

class TParser {
public:
    // Fills the first window and scans the first token (which may fail).
    explicit TParser(TStream& input);
    ~TParser();
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    // Scans the next token and returns its kind.
    int Advance();
    int Token() const { return m_token; }
    // The token's bytes; for a string token its decoded bytes. Valid until the next Advance.
    std::string TokenText() const;
    // The decoded 16-bit units of a wide string token.
    const std::u16string& TokenUnits() const { return m_wideText; }
    // EConvertError "'%s' ist kein gültiger Integerwert" unless the token is a decimal
    // integer in the signed 64-bit range or "$" with 1 to 16 hexadecimal digits.
    std::int64_t TokenAsInteger() const;
    // The float token without its suffix, read with "." as the decimal separator;
    // EConvertError "'%s' ist kein gültiger Gleitkommawert" otherwise.
    long double TokenAsFloat() const;
    // The float token's suffix letter (c, C, d, D, s or S), or 0 for none.
    char FloatSuffix() const { return m_floatSuffix; }

    void RequireToken(int kind) const;
    bool IsSymbol(std::string_view word) const;
    void RequireSymbol(std::string_view word) const;
    // Extends the current symbol over directly following "." name parts; returns the text.
    std::string DottedIdentifier();
    // Reads the hexadecimal bytes after the current "{" token up to "}" and appends them
    // to the buffer; the current token is then the "}".
    void ReadHexBlock(TStream& buffer);

    int LineNumber() const { return m_lineNumber; }
    // Raises EParserError "%s in Zeile %d" with the message and the current line.
    [[noreturn]] void Fail(std::string_view message) const;

private:
    void Refill();
    void RestoreInput() noexcept;
    void SkipBlanks();
    void ScanString();

    TStream& m_input;
    // One byte more than the window can use, so that a hexadecimal pair may look one
    // byte past the sentinel.
    char m_buffer[kParserBufferSize + 1] = {};
    int m_bufferEnd = 0;             // bytes read from the input into the buffer
    int m_windowEnd = 0;             // where the sentinel stands
    char m_saved = 0;                // the byte the sentinel covers
    int m_position = 0;              // scan position
    std::int64_t m_bufferOffset = 0; // input bytes before the buffer's start
    int m_token = TokenEnd;
    int m_tokenStart = 0;
    std::int64_t m_tokenOffset = 0; // the token's start, counted like m_bufferOffset
    int m_stringEnd = 0;
    std::u16string m_wideText;
    char m_floatSuffix = 0;
    int m_lineNumber = 1;
};
