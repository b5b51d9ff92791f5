// The days kept ("지난 날 보관"): how small a day is in the archive, what
// keeping a minute costs, and that the window thread never waits for it.
#include "Envelope.h"
#include "LongestStall.h"
#include "NoMessages.h"
#include "SyntheticDay.h"
#include "archive/ArchiveKeeper.h"
#include "archive/DayArchive.h"
#include "archive/DayArchiveWriter.h"
#include "mainwindow/MainWindow.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

constexpr int kStocks = 2500;
const QDate kDay(2025, 7, 1);

QString nameAt(QChar side, const QDate& day, int minute) {
    const QString stem = slotStem(QDateTime(day, QTime(9, 0)).addSecs(60 * minute));
    return side == u'B' ? buyFileName(stem) : sellFileName(stem);
}

// The demo day: 2,500 stocks as a real day unfolds, 762 files.
void addDay(DayArchiveWriter& writer, dataserver::SyntheticDay& synthetic, const QDate& day,
            int minutes = 381, DayArchiveWriter::IndexWrite write = DayArchiveWriter::IndexWrite::Later) {
    for (int m = 0; m < minutes; ++m)
        for (const QChar side : {u'B', u'S'}) {
            QString why;
            if (!writer.add(nameAt(side, day, m), dataserver::encodeEnvelope(synthetic.payload(side, day, m)),
                            &why, write))
                qFatal("%s", qPrintable(why));
        }
    writer.writeIndex(nullptr);
}

qint64 snapshotBytes(dataserver::SyntheticDay& synthetic, const QDate& day) {
    qint64 bytes = 0;
    for (int m = 0; m < 381; ++m)
        for (const QChar side : {u'B', u'S'})
            bytes += dataserver::encodeEnvelope(synthetic.payload(side, day, m)).size();
    return bytes;
}

// Each iteration keeps the demo day in a new archive; the counters are its
// size on disk (data and index), the files' own size, and the index's part.
void BM_DemoDayInTheArchive(benchmark::State& state) {
    dataserver::SyntheticDay synthetic(kStocks, 1);
    KeptDay kept;
    qint64 index = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        DayArchiveWriter writer(dir.path());
        addDay(writer, synthetic, kDay);
        kept = DayArchive(dir.path()).keptDays().value(0);
        index = QFileInfo(QDir(dir.path()).filePath(DayArchive::indexFileName(kDay))).size();
    }
    state.counters["files"] = kept.files;
    state.counters["kept_bytes"] = double(kept.bytes);
    state.counters["index_bytes"] = double(index);
    state.counters["file_bytes"] = double(snapshotBytes(synthetic, kDay));
}
BENCHMARK(BM_DemoDayInTheArchive)->Unit(benchmark::kMillisecond)->Iterations(2);

// Keeping one minute (its buy and sell file, then the index) at
// the end of the day, when the index is largest: the work the keeper's thread
// does per minute. CPU time is the work; real time adds the disk's syncs.
void BM_KeepingAMinute(benchmark::State& state) {
    dataserver::SyntheticDay synthetic(kStocks, 1);
    QTemporaryDir dir;
    DayArchiveWriter writer(dir.path());
    constexpr int kBefore = 371;
    addDay(writer, synthetic, kDay, kBefore);
    QList<QByteArray> files;
    for (int m = kBefore; m < 381; ++m)
        for (const QChar side : {u'B', u'S'})
            files << dataserver::encodeEnvelope(synthetic.payload(side, kDay, m));
    int minute = kBefore;
    for (auto _ : state) {
        QString why;
        // The keeper writes the index once the minute's two files are in.
        for (int side = 0; side < 2; ++side)
            if (!writer.add(
                    nameAt(side == 0 ? u'B' : u'S', kDay, minute), files[2 * (minute - kBefore) + side], &why,
                    side == 0 ? DayArchiveWriter::IndexWrite::Later : DayArchiveWriter::IndexWrite::Now))
                state.SkipWithError(qPrintable(why));
        ++minute;
    }
}
BENCHMARK(BM_KeepingAMinute)->Unit(benchmark::kMillisecond)->Iterations(10);

// Today's window keeping the demo day as it is stored, faster than at 60×: a
// minute's two files moved into the data folder and handed to the window every
// 16 ms, as the transfer hands what it stores (each read once, for the day
// index and the keeper); the counter is the window thread's longest stall (the
// longest gap between 1 ms ticks) until the keeper has kept every file; with
// keeping off (argument 0), until the same files are handed over, for the
// stalls of the rest.
void BM_KeepingOffTheWindowThread(benchmark::State& state) {
    dataserver::SyntheticDay synthetic(kStocks, 1);
    QTemporaryDir live;
    const ProgramFolder folder(live.path());
    const QString incoming = QDir(live.path()).filePath(QStringLiteral("incoming"));
    QStringList names;
    for (int m = 0; m < 381; ++m)
        for (const QChar side : {u'B', u'S'})
            names << nameAt(side, kDay, m);
    bench::NoMessages messages;
    SystemClock clock;
    AppContext context{messages, clock, folder, Config{}};
    // Argument 0: keeping off, the same files stored: the machine's own stalls.
    const bool keeping = state.range(0) == 1;
    KeepChoice{keeping, 250}.write(folder.settingsFile());
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder.archiveFolder()).removeRecursively();
        QDir(folder.dataFolder()).removeRecursively();
        QDir().mkpath(folder.dataFolder());
        QDir().mkpath(incoming);
        for (const QString& name : names) {
            QFile f(QDir(incoming).filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(dataserver::encodeEnvelope(
                synthetic.payload(name[0], kDay, keptMinuteIndex(name.mid(10, 4).toInt()))));
        }
        MainWindow today(context);
        ArchiveKeeper& keeper = *today.archiveKeeper();
        keeper.waitForIdle();
        today.show();
        int kept = 0;
        QObject::connect(&keeper, &ArchiveKeeper::kept, [&] { ++kept; });
        state.ResumeTiming();
        qsizetype next = 0;
        QTimer minutes;
        QObject::connect(&minutes, &QTimer::timeout, [&] {
            for (int i = 0; i < 2 && next < names.size(); ++i, ++next) {
                QFile::rename(QDir(incoming).filePath(names[next]),
                              QDir(folder.dataFolder()).filePath(names[next]));
                today.fileArrived(names[next]);
            }
        });
        minutes.start(16);
        longest = std::max(longest, bench::longestStallUntil([&] {
                               return keeping ? kept == names.size() : next == names.size();
                           }));
    }
    state.counters["longest_stall_ms"] = double(longest);
}
BENCHMARK(BM_KeepingOffTheWindowThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Trading days of the demo's shape kept (250 takes many minutes; 20 gives the
// mean); the counters are their total size, a day's mean, and the time to read
// one stock's minute series of every day from the indexes, with the files in
// the page cache.
void BM_DaysInTheArchive(benchmark::State& state) {
    const int count = int(state.range(0));
    dataserver::SyntheticDay synthetic(kStocks, 1);
    QTemporaryDir dir;
    qint64 total = 0;
    double readMs = 0;
    for (auto _ : state) {
        DayArchiveWriter writer(dir.path());
        QDate day = kDay;
        for (int d = 0; d < count; ++d) {
            addDay(writer, synthetic, day);
            day = day.addDays(day.dayOfWeek() == 5 ? 3 : 1);
        }
        const DayArchive archive(dir.path());
        const QList<KeptDay> days = archive.keptDays();
        total = 0;
        for (const KeptDay& kept : days)
            total += kept.bytes;
        const QString code = archive.daySeries(kDay)->value(1000).code;
        QElapsedTimer read;
        read.start();
        for (const KeptDay& kept : days)
            benchmark::DoNotOptimize(archive.stockSeries(kept.date, code));
        readMs = double(read.nsecsElapsed()) / 1e6;
    }
    state.counters["total_bytes"] = double(total);
    state.counters["mean_day_bytes"] = double(total) / count;
    state.counters["one_stock_all_days_ms"] = readMs;
}
BENCHMARK(BM_DaysInTheArchive)->Arg(20)->Arg(250)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
