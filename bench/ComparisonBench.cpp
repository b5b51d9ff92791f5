// The result table: the program's build against the literal one, and a whole
// auto run in the real window.
#include "DataServer.h"
#include "DataServerProcess.h"
#include "Envelope.h"
#include "LiteralComparison.h"
#include "LongestStall.h"
#include "NoMessages.h"
#include "common/Clock.h"
#include "common/StringGrid.h"
#include "comparison/Comparison.h"
#include "comparison/GridRoutines.h"
#include "mainwindow/MainWindow.h"
#include "snapshots/SchedulerWindow.h"
#include "snapshots/TransferWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace vantorel;

namespace {

// 2,500 buy and 2,500 sell stocks, 2,000 of them on both sides, with some codes
// twice on a side and some counts that are no numbers.
std::pair<TextGrid, TextGrid> marketGrids() {
    std::mt19937 rng(42);
    const auto snapshotGrid = [&](int firstCode) {
        TextGrid g(4, 1);
        g.setCell(0, 0, QStringLiteral("Time"));
        g.setCell(1, 0, QStringLiteral("Stock Code"));
        g.setCell(2, 0, QStringLiteral("Stock Name"));
        g.setCell(3, 0, QStringLiteral("Occurrences"));
        for (int i = 0; i < 2500; ++i) {
            const int code = (i % 97 == 0 && i > 0) ? firstCode + i - 1 : firstCode + i; // duplicates
            const QString count = rng() % 53 == 0 ? QStringLiteral("n/a") : QString::number(rng() % 400);
            g.appendRow({QStringLiteral("0930"), QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0')),
                         QStringLiteral("종목%1").arg(code), count});
        }
        return g;
    };
    return {snapshotGrid(100000), snapshotGrid(100500)};
}

void BM_ResultBuild(benchmark::State& state) {
    const auto [buy, sell] = marketGrids();
    TextGrid fast;
    TextGrid literal;
    QElapsedTimer timer;
    timer.start();
    bench::literalCompare(buy, sell, literal);
    bench::literalSort(literal, 4);
    const double literalMs = double(timer.nsecsElapsed()) / 1e6;
    qint64 fastNs = 0;
    for (auto _ : state) {
        timer.restart();
        resetGrid(fast, 2);
        compareSnapshots(buy, sell, fast);
        sortRowsDescending(fast, 4);
        benchmark::DoNotOptimize(fast);
        fastNs += timer.nsecsElapsed();
    }
    bool same = fast.rowCount() == literal.rowCount();
    for (int r = 0; same && r < fast.rowCount(); ++r)
        same = fast.row(r) == literal.row(r);
    if (!same)
        state.SkipWithError("the tables differ");
    state.counters["rows"] = fast.rowCount();
    state.counters["literal_ms"] = literalMs;
    state.counters["literal_over_fast"] = literalMs / (double(fastNs) / 1e6 / double(state.iterations()));
}
BENCHMARK(BM_ResultBuild)->Unit(benchmark::kMillisecond);

// The window's control of that object name.
template <typename T> T* control(const QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// Two loads of 2,500-stock snapshots, the result and a repaint of the three
// grids, as one auto run does, in the real window.
void BM_AutoRun(benchmark::State& state) {
    QTemporaryDir dir;
    bench::NoMessages messages;
    SystemClock clock;
    AppContext context{messages, clock, ProgramFolder(dir.path()), Config{}};
    QDir().mkpath(context.folder.dataFolder());
    dataserver::SyntheticDay day(2500, 3, dataserver::DayShape::Full);
    for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')}) {
        QFile f(QDir(context.folder.dataFolder()).filePath(side + QStringLiteral("20250701_1015.dat")));
        f.open(QIODevice::WriteOnly);
        f.write(dataserver::encodeEnvelope(day.payload(side, QDate(2025, 7, 1), 75)));
    }
    MainWindow window(context);
    window.show();
    control<QLineEdit>(window, "buyFileField")->setText(QStringLiteral("B20250701_1015.dat"));
    control<QLineEdit>(window, "sellFileField")->setText(QStringLiteral("S20250701_1015.dat"));
    QPushButton* const buttons[] = {control<QPushButton>(window, "buyLoadButton"),
                                    control<QPushButton>(window, "sellLoadButton"),
                                    control<QPushButton>(window, "resultButton")};
    const QList<StringGrid*> grids = window.findChildren<StringGrid*>();
    for (auto _ : state) {
        for (QPushButton* button : buttons)
            button->click();
        for (StringGrid* grid : grids)
            grid->viewport()->repaint();
    }
    state.counters["result_rows"] = window.results().grid().rowCount();
}
BENCHMARK(BM_AutoRun)->Unit(benchmark::kMillisecond);

// A clock the benchmark moves on, read by the pool's tasks too.
class StepClock final : public Clock {
public:
    QDateTime now() const override {
        QMutexLocker lock(&m_mutex);
        return m_now;
    }
    void set(const QDateTime& now) {
        QMutexLocker lock(&m_mutex);
        m_now = now;
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
};

// One minute's arrival as the program lives it: the scheduler asks for the
// minute's two files from a data server in a process of its own, the transfer
// engine stores them, the day index reads them on the pool, and the main
// window's auto mode loads both sides, builds the result and repaints. Each
// iteration is one minute, from the clock's step to the result; the counter is
// the window thread's longest stall meanwhile (the longest gap between the
// ticks of a 1 ms timer).
void BM_MinuteArrival(benchmark::State& state) {
    const QDate day(2025, 7, 1);
    dataserver::DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--shape"),
                                          QStringLiteral("full"), QStringLiteral("--stocks"),
                                          QStringLiteral("2500"), QStringLiteral("--now"),
                                          QStringLiteral("2025-07-01T15:30:00")});
    QTemporaryDir dir;
    bench::NoMessages messages;
    StepClock clock;
    clock.set(koreaTime(day, QTime(10, 0, 5)));
    AppContext context{messages, clock, ProgramFolder(dir.path()),
                       Config{{}, QStringLiteral("127.0.0.1"), server.port()}};
    TransferWindow transfer(context);
    MainWindow window(context);
    window.attachTransferWindow(&transfer);
    SchedulerWindow scheduler(context, transfer);
    window.show();
    control<QRadioButton>(window, "autoModeButton")->click();
    const ResultTable& results = window.results();

    // The longest stall until the result has been built `count` times.
    const auto until = [&](qint32 count) {
        return bench::longestStallUntil([&] { return results.count() >= count; });
    };
    // The morning's backlog and the 10:00 result first.
    until(2);

    qint64 longestStall = 0;
    int minute = 1;
    for (auto _ : state) {
        clock.set(koreaTime(day, QTime(10, minute++, 5)));
        longestStall = std::max(longestStall, until(results.count() + 2));
    }
    state.counters["longest_stall_ms"] = double(longestStall);
    state.counters["result_rows"] = results.grid().rowCount();
}
BENCHMARK(BM_MinuteArrival)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
