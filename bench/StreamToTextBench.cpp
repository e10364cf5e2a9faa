// Rendering a gift list record of 100,000 gifts as component text (about 15 MB).
#include "GiftListFixture.h"
#include "persist/notation/StreamToText.h"
#include "persist/stream/TMemoryStream.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kGifts = 100000;

void BM_StreamToText(benchmark::State& state) {
    TMemoryStream input;
    WriteGiftRecord(input, kGifts);
    TMemoryStream output;
    for (auto _ : state) {
        input.SetPosition(0);
        output.SetPosition(0); // keeps the capacity: the output's growth is not measured
        ConvertStreamToText(input, output);
        benchmark::DoNotOptimize(output.Memory());
    }
    // Throughput in text bytes produced.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * output.Size());
    state.counters["text_MB"] = static_cast<double>(output.Size()) / 1e6;
    state.counters["stream_MB"] = static_cast<double>(input.Size()) / 1e6;
}
BENCHMARK(BM_StreamToText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
