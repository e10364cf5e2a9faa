#include "core/ItemBlockText.h"

#include "base/Failures.h"
#include "base/Win1252.h"
#include "persist/notation/TParser.h"
#include "persist/stream/TMemoryStream.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The digits of a whole line of the block: the file writes 32 bytes a line.
constexpr std::size_t kDigitsPerLine = 64;

// Takes the bytes the parser converts from hexadecimal, noting the line each run is on;
// without a block it only counts them.
class TBlockSink : public TStream {
public:
    TBlockSink(const TParser& parser, TItemBlockText* block) : m_parser(parser), m_block(block) {}

    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        if (m_block) {
            const int line = m_parser.LineNumber();
            if (m_block->Lines.empty() || m_block->Lines.back().second != line)
                m_block->Lines.emplace_back(m_size, line);
            m_block->Bytes.append(static_cast<const char*>(buffer),
                                  static_cast<std::size_t>(count));
        }
        m_size += count;
        return count;
    }
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return m_size; }

private:
    const TParser& m_parser;
    TItemBlockText* m_block;
    std::int64_t m_size = 0;
};

// The last tokens before the current one: the property name "Items.Data" and "=" come
// as the four tokens Items . Data = (blanks may stand between them).
class TRecentTokens {
public:
    void Push(const TParser& parser) {
        m_tokens[m_next] = {parser.Token(),
                            parser.Token() == TokenSymbol ? parser.TokenText() : ""};
        m_next = (m_next + 1) % m_tokens.size();
    }
    bool AreItemsDataEquals() const {
        return Is(0, TokenSymbol, "Items") && Is(1, '.') && Is(2, TokenSymbol, "Data") &&
               Is(3, '=');
    }

private:
    // The k-th of the four last tokens, oldest first.
    bool Is(std::size_t k, int kind, std::string_view symbol = {}) const {
        const auto& [tokenKind, text] = m_tokens[(m_next + k) % m_tokens.size()];
        return tokenKind == kind && (kind != TokenSymbol || SameTextAscii(text, symbol));
    }

    std::array<std::pair<int, std::string>, 4> m_tokens{};
    std::size_t m_next = 0;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads the block's lines from the one with its "{" on, each by itself, in pairs of digits
// up to its end or "}". A line with characters changed in place keeps its other bytes; any
// other damaged line is read up to its first damaged digit and leaves a gap. A line with
// "=" is a property after a block whose "}" was lost, and ends it.
void ReadBlockLines(std::string_view text, int firstLine, TItemBlockText& block) {
    block.Bytes.clear();
    block.Lines.clear();
    block.Unknown.clear();
    std::size_t at = 0;
    for (int line = 1; line < firstLine && at < text.size(); ++line)
        at = std::min(text.find('\n', at), text.size() - 1) + 1;
    const std::size_t brace = text.find('{', at);
    if (brace == std::string_view::npos)
        return;
    at = brace + 1;
    for (int line = firstLine; at < text.size(); ++line) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view content = text.substr(at, end - at);
        at = end + 1;
        if (content.find('=') != std::string_view::npos)
            return;
        // The line's characters other than blanks, up to "}".
        std::string digits;
        bool closed = false;
        for (const char c : content) {
            if (c == '}') {
                closed = true;
                break;
            }
            if (c != ' ' && c != '\t' && c != '\r')
                digits += c;
        }
        const auto start = static_cast<std::int64_t>(block.Bytes.size());
        const auto damagedDigits =
            std::ranges::count_if(digits, [](char c) { return HexValue(c) < 0; });
        if (damagedDigits > 0 && !closed && digits.size() == kDigitsPerLine + 1 &&
            damagedDigits == 1)
            std::erase_if(digits, [](char c) { return HexValue(c) < 0; }); // one put in
        if (damagedDigits > 0 && digits.size() % 2 == 0 &&
            (digits.size() == kDigitsPerLine || closed)) {
            // Characters changed in place: each pair with one is an unknown byte.
            for (std::size_t k = 0; k < digits.size(); k += 2) {
                const int high = HexValue(digits[k]), low = HexValue(digits[k + 1]);
                if (high < 0 || low < 0)
                    block.Unknown.push_back(static_cast<std::int64_t>(block.Bytes.size()));
                block.Bytes += static_cast<char>(high < 0 || low < 0 ? 0xFF : high * 16 + low);
            }
            block.Lines.emplace_back(start, line);
        } else {
            int high = -1;
            bool damaged = false;
            for (const char c : digits) {
                const int value = HexValue(c);
                if (value < 0) {
                    damaged = true;
                    break;
                }
                if (high < 0) {
                    high = value;
                } else {
                    block.Bytes += static_cast<char>(high * 16 + value);
                    high = -1;
                }
            }
            // A digit left over is damage too, unless the text ends there; as nobody knows
            // which digit of the line went missing or came in, none of its bytes is kept.
            if (high >= 0 && !closed && at < text.size() && !damaged) {
                block.Bytes.resize(static_cast<std::size_t>(start));
                damaged = true;
            }
            if (static_cast<std::int64_t>(block.Bytes.size()) > start)
                block.Lines.emplace_back(start, line);
            if (damaged)
                block.Gaps.emplace_back(static_cast<std::int64_t>(block.Bytes.size()), line);
        }
        if (closed) {
            block.Closed = true;
            return;
        }
    }
}

} // namespace

int TItemBlockText::LineOf(std::int64_t offset) const {
    int line = 0;
    for (const auto& [start, lineOfRun] : Lines) {
        if (start > offset)
            break;
        line = lineOfRun;
    }
    return line;
}

TItemBlockText FindItemBlockText(std::string_view text, int ordinal) {
    TItemBlockText block;
    int firstLine = 0;
    try {
        TMemoryStream stream;
        stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
        stream.SetPosition(0);
        TParser parser(stream);
        TRecentTokens recent;
        int seen = 0;
        while (parser.Token() != TokenEnd) {
            if (parser.Token() == '{') {
                const bool wanted = recent.AreItemsDataEquals() && seen++ == ordinal;
                TBlockSink sink(parser, wanted ? &block : nullptr);
                if (wanted) {
                    block.Found = true;
                    firstLine = parser.LineNumber();
                    parser.ReadHexBlock(sink);
                    block.Whole = block.Closed = true;
                    return block;
                }
                parser.ReadHexBlock(sink);
            }
            recent.Push(parser);
            parser.Advance();
        }
    } catch (const Exception&) {
        // The text ends or breaks here: before the block, what was read stays; inside it,
        // its lines are read one by one.
        if (block.Found)
            ReadBlockLines(text, firstLine, block);
    }
    return block;
}
