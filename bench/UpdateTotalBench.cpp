// The total over a large gift list: every price parsed afresh and summed.
#include "components/Form1Tree.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_UpdateTotal(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    static const char* const kPrices[] = {"12,50", "8",    "199,99", "4,95",
                                          "25",    "0,99", "49,9",   "1250"};
    TForm1Tree tree;
    tree.ListView1.BeginItemsUpdate();
    for (int i = 0; i < count; ++i) {
        const int index = tree.ListView1.AppendItem();
        tree.ListView1.SetCaption(index, "Geschenk " + std::to_string(i));
        tree.ListView1.AddSubItem(index, "Anna");
        tree.ListView1.AddSubItem(index, "Ja");
        tree.ListView1.AddSubItem(index, "Buchladen");
        tree.ListView1.AddSubItem(index, "");
        tree.ListView1.AddSubItem(index, kPrices[i % 8]);
    }
    tree.ListView1.EndItemsUpdate();
    for (auto _ : state) {
        tree.UpdateTotal(',');
        benchmark::DoNotOptimize(tree.Label1Caption().data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(tree.Label1Caption());
}
BENCHMARK(BM_UpdateTotal)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
