// The single-stock window's full-day query: from the day index warm, from files
// that nothing has read yet (with the window thread's longest stall), the
// index's own reading of those files, and the literal way of decoding every
// file on the window thread; and the resident size of the program after a
// full day's backlog with the index built.
#include "DataServerProcess.h"
#include "Envelope.h"
#include "NoMessages.h"
#include "SyntheticDay.h"
#include "common/Clock.h"
#include "common/ExchangeCalendar.h"
#include "common/OffThread.h"
#include "live/DayIndex.h"
#include "live/StockDay.h"
#include "live/StockLines.h"
#include "mainwindow/MainWindow.h"
#include "snapshots/DownloadPlan.h"
#include "snapshots/SchedulerWindow.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace vantorel;

namespace {

const QDate kDay(2025, 7, 1);
const QDateTime kAfterTheClose(kDay, QTime(16, 0));

// A whole day of 2,500-stock snapshots in a folder, made once.
const QString& dayFolder() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        dataserver::SyntheticDay day(2500, 1, dataserver::DayShape::Full);
        const QStringList stems = backlogStems(kAfterTheClose);
        for (int m = 0; m < stems.size(); ++m) {
            for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')}) {
                QFile f(QDir(dir.path()).filePath(side + stems[m] + QStringLiteral(".dat")));
                f.open(QIODevice::WriteOnly);
                f.write(dataserver::encodeEnvelope(day.payload(side, kDay, m)));
            }
        }
        made = true;
    }
    static const QString path = dir.path();
    return path;
}

// A stock of the synthetic day, from its first snapshot.
QString someCode() {
    TextLines lines;
    decodeSnapshot(QDir(dayFolder()).filePath(QStringLiteral("B20250701_0900.dat")), lines);
    return lines[1000].toString().section(QLatin1Char(','), 1, 1);
}

// Until `start`'s work calls the `done` it is given, with an event loop on
// this thread; the longest gap between the ticks of a 10 ms timer on this
// thread meanwhile, in ms.
qint64 untilDone(const std::function<void(QObject* context, std::function<void()> done)>& start) {
    QEventLoop loop;
    bool done = false;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    ticks.start();
    sinceTick.start();
    start(&loop, [&] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    return std::max(longestGap, sinceTick.elapsed());
}

// Until the index has read the files, as untilDone().
qint64 readAll(DayIndex& index, const QStringList& files) {
    return untilDone([&](QObject* context, std::function<void()> done) {
        index.whenRead(files, context, std::move(done));
    });
}

void BM_StockDayFromWarmIndex(benchmark::State& state) {
    DayIndex index(dayFolder());
    TextGrid grid;
    StockDay day(index, dayFolder(), grid);
    const QStringList stems = backlogStems(kAfterTheClose);
    const QString code = someCode();
    readAll(index, day.filesToRead(stems));
    for (auto _ : state) {
        day.clearRows();
        day.fill(stems, code);
        benchmark::DoNotOptimize(grid);
    }
    state.counters["rows"] = double(grid.rowCount() - 1);
    state.counters["index_MB"] = double(index.memoryUse()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StockDayFromWarmIndex)->Unit(benchmark::kMillisecond);

// The window's query on a day the index has not read: the stock's lines read
// straight from the files off the window thread.
void BM_StockDayFromFilesNothingHasRead(benchmark::State& state) {
    const QStringList stems = backlogStems(kAfterTheClose);
    const QString code = someCode();
    qint64 longestGap = 0;
    int rows = 0;
    for (auto _ : state) {
        DayIndex index(dayFolder());
        TextGrid grid;
        StockDay day(index, dayFolder(), grid);
        const QStringList files = day.filesToRead(stems);
        longestGap = std::max(longestGap, untilDone([&](QObject* context, std::function<void()> done) {
                                  runOffThread<std::shared_ptr<const StockLines>>(
                                      context,
                                      [&] {
                                          return std::make_shared<const StockLines>(
                                              StockLines::read(dayFolder(), files, code));
                                      },
                                      [&, done](std::shared_ptr<const StockLines> lines) {
                                          day.fill(stems, *lines);
                                          done();
                                      });
                              }));
        rows = grid.rowCount() - 1;
    }
    state.counters["rows"] = rows;
    state.counters["longest_stall_ms"] = double(longestGap);
}
BENCHMARK(BM_StockDayFromFilesNothingHasRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// The index's own reading of the same files, as at start: every line of every
// file, on its pool.
void BM_DayIndexFromFilesNothingHasRead(benchmark::State& state) {
    const QStringList stems = backlogStems(kAfterTheClose);
    const QString code = someCode();
    qint64 longestGap = 0;
    int rows = 0;
    for (auto _ : state) {
        DayIndex index(dayFolder());
        TextGrid grid;
        StockDay day(index, dayFolder(), grid);
        longestGap = std::max(longestGap, readAll(index, day.filesToRead(stems)));
        day.fill(stems, code);
        rows = grid.rowCount() - 1;
    }
    state.counters["rows"] = rows;
    state.counters["longest_stall_ms"] = double(longestGap);
}
BENCHMARK(BM_DayIndexFromFilesNothingHasRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// The literal way: each file decoded on the window thread in turn, the stock
// found by a plain substring search of its lines.
void BM_StockDayDecodingEveryFile(benchmark::State& state) {
    const QStringList stems = backlogStems(kAfterTheClose);
    const QString code = someCode();
    const QDir data(dayFolder());
    qint64 found = 0;
    for (auto _ : state) {
        TextLines memo;
        found = 0;
        for (const QString& stem : stems) {
            for (const QString& name : {buyFileName(stem), sellFileName(stem)}) {
                if (!decodeSnapshot(data.filePath(name), memo))
                    continue;
                for (qsizetype i = 0; i < memo.size(); ++i) {
                    const QStringView line = memo[i];
                    if (line.contains(code) && line.count(QLatin1Char(',')) >= 3) {
                        ++found;
                        break;
                    }
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_StockDayDecodingEveryFile)->Unit(benchmark::kMillisecond)->Iterations(2);

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The program's work windows after the day's backlog, fetched from a data
// server of 2,500 stocks after the close, with the index built.
void BM_ProgramResidentAfterTheDay(benchmark::State& state) {
    // After the close of the last day the exchange was open, so that the
    // backlog is a whole day whatever day the benchmark runs on.
    const QDate day = ExchangeCalendar().lastOpenDay(SystemClock().now().date());
    const QDateTime afterTheClose = koreaTime(day, QTime(16, 0));
    for (auto _ : state) {
        dataserver::DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--shape"),
                                              QStringLiteral("full"), QStringLiteral("--now"),
                                              day.toString(Qt::ISODate) + QStringLiteral("T16:00:00")});
        QTemporaryDir folder;
        bench::NoMessages messages;
        const ShiftedClock clock(afterTheClose);
        AppContext context{messages, clock, ProgramFolder(folder.path()),
                           Config{{}, QStringLiteral("127.0.0.1"), server.port()}};
        const double before = residentMegabytes();
        {
            TransferWindow transfer(context);
            MainWindow main(context);
            main.attachTransferWindow(&transfer);
            SchedulerWindow manager(context, transfer);
            main.show();
            const QStringList stems = backlogStems(afterTheClose);
            const QDir data(context.folder.dataFolder());
            // The whole day stored and read, looked at five times a second.
            QEventLoop loop;
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, [&] {
                if (data.entryList(QDir::Files).size() == 2 * stems.size() &&
                    main.dayIndex().isRead(
                        QStringList{buyFileName(stems.last()), sellFileName(stems.last())}))
                    loop.quit();
            });
            look.start(200);
            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
            loop.exec();
            main.dayIndex().waitForIdle();
            QCoreApplication::processEvents();
            // What the index gives back once idle, given back.
            main.dayIndex().waitForIdle();
            state.counters["files"] = double(data.entryList(QDir::Files).size());
            state.counters["resident_MB"] = residentMegabytes();
            state.counters["index_MB"] = double(main.dayIndex().memoryUse()) / (1024.0 * 1024.0);
            state.counters["resident_before_MB"] = before;
            main.hide();
        }
    }
}
BENCHMARK(BM_ProgramResidentAfterTheDay)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
