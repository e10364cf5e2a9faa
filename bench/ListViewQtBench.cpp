// Time from showing the list's view over a filled list control to its first finished
// paint, on the offscreen platform.
#include "GiftListFixture.h"
#include "app/TListViewWidget.h"
#include "components/Form1Tree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Notes when the view's viewport has finished painting.
class TPaintProbe : public QObject {
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QObject::eventFilter(watched, event);
            Painted = true;
        }
        return false;
    }
};

void BM_FillListControl(benchmark::State& state) {
    for (auto _ : state) {
        TForm1Tree tree;
        FillGifts(tree.ListView1, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(tree.ListView1.ItemCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ShowToFirstPaint(benchmark::State& state) {
    TForm1Tree tree;
    FillGifts(tree.ListView1, static_cast<int>(state.range(0)));
    tree.ListView1.SetSelected(static_cast<int>(state.range(0)) / 2);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<TListViewWidget>(tree.ListView1);
        TPaintProbe probe;
        view->viewport()->installEventFilter(&probe);
        view->show();
        while (!probe.Painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        view.reset();
        QCoreApplication::processEvents();
    }
}
} // namespace

BENCHMARK(BM_FillListControl)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowToFirstPaint)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
