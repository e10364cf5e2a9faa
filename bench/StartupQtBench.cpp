// Start-up with a gift list file of 0 to 1,000,000 gifts: creating the main window (which
// loads the file and computes the total) and the dialog, up to the list's first finished
// paint, on the offscreen platform; then the close's save. Reports the resident memory
// the loaded list adds per gift.
#include "GiftListFixture.h"
#include "app/TForm1.h"
#include "app/TListViewWidget.h"
#include "numtext/NumberText.h"
#include "persist/file/GiftListFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdlib.h>
#include <string>

namespace fs = std::filesystem;

namespace {

class TPaintProbe : public QObject {
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

// The resident set of the process in kilobytes.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// A folder holding a gift list file of the given number of gifts, written as a close would.
class TGiftFolder {
public:
    explicit TGiftFolder(int gifts) {
        std::string pattern = (fs::temp_directory_path() / "wk-bench-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        TForm1Tree tree;
        FillGifts(tree.ListView1, gifts);
        TGiftListFile file([this] { return Folder(); });
        file.SaveGiftList(tree.ListView1);
    }
    ~TGiftFolder() { fs::remove_all(m_path); }
    std::string Folder() const { return m_path + "/"; }

private:
    std::string m_path;
};

void BM_StartToFirstPaint(benchmark::State& state) {
    const int gifts = static_cast<int>(state.range(0));
    TGiftFolder folder(gifts);
    long addedKb = 0;
    for (auto _ : state) {
        const long before = ResidentKb();
        QElapsedTimer timer;
        timer.start();
        TGiftListFile file([&] { return folder.Folder(); });
        auto form = std::make_unique<TForm1>(&file);
        TPaintProbe probe;
        form->ListView1->viewport()->installEventFilter(&probe);
        form->show();
        while (!probe.Painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        addedKb = ResidentKb() - before;
        if (form->Tree().ListView1.ItemCount() != gifts)
            state.SkipWithError("the list was not loaded");
        form->hide();
        form.reset();
        QCoreApplication::processEvents();
    }
    state.counters["bytes_per_gift"] = gifts ? addedKb * 1024.0 / gifts : 0;
}

void BM_CloseSave(benchmark::State& state) {
    const int gifts = static_cast<int>(state.range(0));
    TGiftFolder folder(gifts);
    TGiftListFile file([&] { return folder.Folder(); });
    TForm1 form(&file);
    for (auto _ : state)
        form.FormClose();
    state.SetItemsProcessed(state.iterations() * gifts);
}

} // namespace

BENCHMARK(BM_StartToFirstPaint)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseSave)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    NumberFormat.DecimalSeparator = ',';
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
