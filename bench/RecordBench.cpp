// Writing and applying the list's record with 100,000 gifts (an item block of about
// 6 MB): gifts per second, and the peak of heap memory in use during one operation
// beyond what was in use before it (the list itself excluded).
#include "GiftListFixture.h"
#include "components/Form1Tree.h"
#include "persist/properties/PropertyStreaming.h"
#include "persist/stream/TMemoryStream.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <string>

// Every allocation of the program (operator new and the memory streams alike) goes
// through these, which count the bytes in use and their peak.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void __libc_free(void* memory);
}

namespace {
std::atomic<std::int64_t> g_inUse{0};
std::atomic<std::int64_t> g_peak{0};

void* Counted(void* memory) {
    if (memory) {
        const std::int64_t now = g_inUse += static_cast<std::int64_t>(malloc_usable_size(memory));
        std::int64_t peak = g_peak.load();
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
    return memory;
}

void Uncount(void* memory) {
    if (memory)
        g_inUse -= static_cast<std::int64_t>(malloc_usable_size(memory));
}
} // namespace

extern "C" {
void* malloc(std::size_t size) {
    return Counted(__libc_malloc(size));
}
void* calloc(std::size_t count, std::size_t size) {
    return Counted(__libc_calloc(count, size));
}
void* realloc(void* memory, std::size_t size) {
    Uncount(memory);
    void* moved = __libc_realloc(memory, size);
    if (!moved && size != 0)
        return Counted(memory); // the old block stays
    return Counted(moved);
}
void free(void* memory) {
    Uncount(memory);
    __libc_free(memory);
}
}

namespace {

constexpr int kGifts = 100000;

// Starts a peak measurement at the memory now in use.
std::int64_t StartPeak() {
    const std::int64_t now = g_inUse.load();
    g_peak = now;
    return now;
}

void ReportPeak(benchmark::State& state, std::int64_t peakBeyond) {
    state.counters["peak_MB"] = static_cast<double>(peakBeyond) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * kGifts);
}

void BM_StoreComponent(benchmark::State& state) {
    TForm1Tree form;
    FillGifts(form.ListView1, kGifts);
    std::int64_t peakBeyond = 0;
    for (auto _ : state) {
        const std::int64_t base = StartPeak();
        TMemoryStream out;
        StoreComponent(out, form.ListView1);
        peakBeyond = std::max(peakBeyond, g_peak.load() - base);
        state.counters["record_MB"] = static_cast<double>(out.Size()) / (1024.0 * 1024.0);
    }
    ReportPeak(state, peakBeyond);
}
BENCHMARK(BM_StoreComponent)->Unit(benchmark::kMillisecond);

void BM_LoadComponent(benchmark::State& state) {
    TMemoryStream record;
    {
        TForm1Tree source;
        FillGifts(source.ListView1, kGifts);
        StoreComponent(record, source.ListView1);
    }
    std::int64_t peakBeyond = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1Tree>();
        form->ListView1.SetSortType(static_cast<TSortType>(state.range(0)));
        record.SetPosition(0);
        state.ResumeTiming();
        const std::int64_t base = StartPeak();
        LoadComponent(record, form->ListView1);
        // The entries now in the list are the list itself, not the cost of reading.
        const std::int64_t listItself = g_inUse.load() - base;
        peakBeyond = std::max(peakBeyond, g_peak.load() - base - listItself);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    ReportPeak(state, peakBeyond);
}
// Argument: the list's SortType; 0 is the designed list (stNone), 2 (stText) sorts the
// entries by caption once the block is read.
BENCHMARK(BM_LoadComponent)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
