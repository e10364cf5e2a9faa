// Reading the component text of a gift list of 100,000 gifts (about 15 MB, most of it the
// hexadecimal lines of the item block) back into a component stream.
#include "GiftListFixture.h"
#include "persist/notation/StreamToText.h"
#include "persist/notation/TextToStream.h"
#include "persist/stream/TMemoryStream.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kGifts = 100000;

void BM_TextToStream(benchmark::State& state) {
    TMemoryStream text;
    {
        TMemoryStream record;
        WriteGiftRecord(record, kGifts);
        record.SetPosition(0);
        ConvertStreamToText(record, text);
    }
    TMemoryStream output;
    for (auto _ : state) {
        text.SetPosition(0);
        output.SetPosition(0); // keeps the capacity: the output's growth is not measured
        ConvertTextToStream(text, output);
        benchmark::DoNotOptimize(output.Memory());
    }
    // Throughput in text bytes read.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * text.Size());
    state.counters["text_MB"] = static_cast<double>(text.Size()) / 1e6;
    state.counters["stream_MB"] = static_cast<double>(output.Size()) / 1e6;
}
BENCHMARK(BM_TextToStream)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
