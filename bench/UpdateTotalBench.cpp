// The total over a large gift list: every price parsed afresh and summed.
#include "components/Form1Tree.h"
#include "components/TGift.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_UpdateTotal(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    static const char* const kPrices[] = {"12,50", "8",    "199,99", "4,95",
                                          "25",    "0,99", "49,9",   "1250"};
    TForm1Tree tree;
    tree.ListView1.BeginItemsUpdate();
    TGift gift{.ForWhom = "Anna", .Where = "Buchladen"};
    gift.SetBought(true);
    for (int i = 0; i < count; ++i) {
        gift.Name = "Geschenk " + std::to_string(i);
        gift.Price = kPrices[i % 8];
        AppendGift(tree.ListView1, gift);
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
