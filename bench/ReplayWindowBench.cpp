// The windowed replay: a replay window and its top-10 window following an
// archive of 2,500 stocks at 60×, as the member sees it.
#include "DataServer.h"
#include "Envelope.h"
#include "LongestStall.h"
#include "NoMessages.h"
#include "live/TopTenWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ReplaySession.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

template <typename T> T* control(const QObject& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// Each iteration replays the first minutes of an archived day at 60× on the
// real clock, the replay window in auto mode with a top-10 window following
// it; the counter is the window thread's longest stall once the windows are
// up and the first result is in (the longest gap between the ticks of a 1 ms
// timer) until the last minute's result is in the top-10 window.
void BM_ReplayWindowAt60x(benchmark::State& state) {
    const QDate day(2025, 7, 1);
    const int minutes = int(state.range(0));
    QTemporaryDir archive;
    // Every stock on both sides, the benchmarks' worst case.
    dataserver::SyntheticDay synthetic(2500, 7, dataserver::DayShape::Full);
    for (int m = 0; m < minutes + 1; ++m) {
        for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')}) {
            QFile f(QDir(archive.path())
                        .filePath(side +
                                  QDateTime(day, QTime(9, 0))
                                      .addSecs(60 * m)
                                      .toString(QStringLiteral("yyyyMMdd_HHmm")) +
                                  QStringLiteral(".dat")));
            f.open(QIODevice::WriteOnly);
            f.write(dataserver::encodeEnvelope(synthetic.payload(side, day, m)));
        }
    }
    QTemporaryDir live;
    bench::NoMessages messages;
    SystemClock clock;
    AppContext context{messages, clock, ProgramFolder(live.path()), Config{}};
    MainWindow today(context);

    qint64 longestStall = 0;
    qint32 results = 0;
    for (auto _ : state) {
        ReplaySession* replay = today.openReplay({day, QTime(9, 0), 60, archive.path()});
        MainWindow& window = replay->window();
        control<QRadioButton>(window, "autoModeButton")->click();
        control<QPushButton>(window, "topTenButton")->click();
        auto* top = qobject_cast<TopTenWindow*>(window.liveWindows().last());
        control<QPushButton>(*top, "queryButton")->click();

        // The longest stall until the result has been built `count` times and
        // the top-10 window has followed it.
        const auto until = [&](qint32 count) {
            return bench::longestStallUntil([&] {
                return window.results().count() >= count &&
                       top->seenResultCount() == window.results().count();
            });
        };
        // The windows' first painting and the 09:01 result first; then each
        // minute's result is counted twice (the build and the run).
        until(2);
        longestStall = std::max(longestStall, until(2 * minutes));
        results = window.results().grid().rowCount();
        window.close();
        QEventLoop settle;
        QObject::connect(replay, &QObject::destroyed, &settle, &QEventLoop::quit);
        settle.exec();
    }
    state.counters["longest_stall_ms"] = double(longestStall);
    state.counters["result_rows"] = results;
}
BENCHMARK(BM_ReplayWindowAt60x)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
