// The yardstick of wkx text2bin and bin2text: a plain scalar loop, one table look-up per
// digit, over the item block of a gift list file, both ways. Decoding reads the block's
// hexadecimal lines (blanks and line breaks between the byte pairs) into bytes; encoding
// writes the bytes back as lines of 64 digits, each after CR LF and its indentation, as the
// file holds them. Throughput is counted in bytes of the block.
// Usage: HexLoopBench --file=GIFTS.wkx [benchmark flags]
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string g_hexText; // the block's digits with their line breaks, as in the file
std::vector<unsigned char> g_block;

constexpr std::array<unsigned char, 256> MakeNibbles() {
    std::array<unsigned char, 256> t{};
    for (auto& v : t)
        v = 0xFF;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = static_cast<unsigned char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        t[c] = static_cast<unsigned char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] = static_cast<unsigned char>(c - 'a' + 10);
    return t;
}
constexpr std::array<unsigned char, 256> kNibbles = MakeNibbles();
constexpr char kDigits[] = "0123456789ABCDEF";

// Bytes from pairs of digits; blanks and line breaks between pairs are passed over.
std::size_t DecodeScalar(std::string_view text, unsigned char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    unsigned char* start = out;
    while (p < end) {
        if (*p <= ' ') {
            ++p;
            continue;
        }
        const unsigned hi = kNibbles[p[0]];
        const unsigned lo = kNibbles[p[1]];
        if ((hi | lo) > 15)
            throw std::runtime_error("not a hexadecimal digit");
        *out++ = static_cast<unsigned char>(hi << 4 | lo);
        p += 2;
    }
    return static_cast<std::size_t>(out - start);
}

// Lines of 32 bytes, each as CR LF, the indentation and 64 digits.
std::size_t EncodeScalar(const unsigned char* bytes, std::size_t count, char* out) {
    char* start = out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 32 == 0) {
            *out++ = '\r';
            *out++ = '\n';
            for (int k = 0; k < 4; ++k)
                *out++ = ' ';
        }
        *out++ = kDigits[bytes[i] >> 4];
        *out++ = kDigits[bytes[i] & 15];
    }
    return static_cast<std::size_t>(out - start);
}

void BM_ScalarHexDecode(benchmark::State& state) {
    std::vector<unsigned char> out(g_hexText.size() / 2 + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeScalar(g_hexText, out.data()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_block.size()));
}

void BM_ScalarHexEncode(benchmark::State& state) {
    std::vector<char> out(g_block.size() * 2 + g_block.size() / 32 * 6 + 6);
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeScalar(g_block.data(), g_block.size(), out.data()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_block.size()));
}

BENCHMARK(BM_ScalarHexDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalarHexEncode)->Unit(benchmark::kMillisecond);

// The digits of Items.Data: from the line after its "{" to its "}".
bool LoadItemBlock(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t open = text.find("Items.Data = {");
    if (open == std::string::npos)
        return false;
    const std::size_t first = open + std::strlen("Items.Data = {");
    const std::size_t close = text.find('}', first);
    if (close == std::string::npos)
        return false;
    g_hexText = text.substr(first, close - first);
    g_block.resize(g_hexText.size() / 2 + 1);
    g_block.resize(DecodeScalar(g_hexText, g_block.data()));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--file=", 7) == 0)
            path = argv[i] + 7;
    if (!path || !LoadItemBlock(path)) {
        std::fputs("usage: HexLoopBench --file=GIFTS.wkx [benchmark flags]\n"
                   "  (a gift list file with gifts)\n",
                   stderr);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
