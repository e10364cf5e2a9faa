// Single conversions: each ParseNumber call saves and restores the floating-point state,
// TryParseNumberIn runs inside one environment as a loop over prices does.
#include "numtext/NumberText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const kTexts[] = {"12,50", "8", "199,99", "1,5E-7", "123456789012345678901234",
                              "1E4000"};

void BM_ParseNumber(benchmark::State& state) {
    const std::string text = kTexts[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseNumber(text, ','));
    state.SetLabel(text);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseNumber)->DenseRange(0, 5);

void BM_TryParseNumberIn(benchmark::State& state) {
    const std::string text = kTexts[state.range(0)];
    TFloatEnvironment environment;
    for (auto _ : state) {
        long double value;
        benchmark::DoNotOptimize(TryParseNumberIn(environment, text, ',', value));
        benchmark::DoNotOptimize(value);
    }
    state.SetLabel(text);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TryParseNumberIn)->DenseRange(0, 5);

void BM_FormatNumber(benchmark::State& state) {
    const long double values[] = {12.5L, 1.0L / 3, 1e-20L, 123456789012345678.0L};
    const long double value = values[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatNumber(value, ','));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatNumber)->DenseRange(0, 3);

} // namespace

BENCHMARK_MAIN();
