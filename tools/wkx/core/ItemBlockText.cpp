#include "core/ItemBlockText.h"

#include "base/Failures.h"
#include "base/Win1252.h"
#include "persist/notation/TParser.h"
#include "persist/stream/TStream.h"

#include <array>
#include <string_view>

namespace {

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

TItemBlockText FindItemBlockText(TStream& text, int ordinal) {
    TItemBlockText block;
    try {
        TParser parser(text);
        TRecentTokens recent;
        int seen = 0;
        while (parser.Token() != TokenEnd) {
            if (parser.Token() == '{') {
                const bool wanted = recent.AreItemsDataEquals() && seen++ == ordinal;
                TBlockSink sink(parser, wanted ? &block : nullptr);
                if (wanted) {
                    block.Found = true;
                    parser.ReadHexBlock(sink);
                    block.Whole = true;
                    return block;
                }
                parser.ReadHexBlock(sink);
            }
            recent.Push(parser);
            parser.Advance();
        }
    } catch (const Exception&) {
        // The text ends or breaks here: what was read stays.
    }
    return block;
}
