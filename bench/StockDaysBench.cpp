// One stock over a year of kept days, and a watch list tried on them: an
// archive of 250 days of the demo's shape (2,500 stocks, the realistic day),
// made once into the build folder and reused, read from the page cache.
#include "Envelope.h"
#include "NoMessages.h"
#include "SyntheticDay.h"
#include "archive/DayArchiveWriter.h"
#include "live/StockDaysWindow.h"
#include "live/StockHeatMap.h"
#include "watch/KeptDayAlerts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace vantorel;

namespace {

constexpr int kDays = 250;
constexpr int kStocks = 2500;

// The kept days, newest the day before 2026-12-14; weekdays only.
QList<QDate> benchDays() {
    QList<QDate> days;
    for (QDate day(2026, 12, 11); days.size() < kDays; day = day.addDays(-1)) {
        if (day.dayOfWeek() <= 5)
            days.prepend(day);
    }
    return days;
}

// The archive, made when the build folder lacks it (a few minutes, once).
// Every day keeps the same synthetic files under its own date: what a day
// costs to read does not depend on which counts it holds.
QString benchArchive() {
    static const QString folder = [] {
        const QString path =
            QDir(QStringLiteral(VANTOREL_BENCH_DATA_DIR)).filePath(QStringLiteral("kept-250-days"));
        const QString done = QDir(path).filePath(QStringLiteral("complete"));
        if (QFileInfo::exists(done))
            return path;
        QDir(path).removeRecursively();
        std::fprintf(stderr, "making %d kept days of %d stocks in %s\n", kDays, kStocks, qPrintable(path));
        dataserver::SyntheticDay synthetic(kStocks, 11, dataserver::DayShape::Realistic);
        QList<QByteArray> files[2];
        for (int m = 0; m < dataserver::kMinutesPerDay; ++m) {
            files[0] << dataserver::encodeEnvelope(
                synthetic.payload(QLatin1Char('B'), benchDays().last(), m));
            files[1] << dataserver::encodeEnvelope(
                synthetic.payload(QLatin1Char('S'), benchDays().last(), m));
        }
        DayArchiveWriter writer(path);
        QString why;
        if (!writer.open(&why))
            qFatal("%s", qPrintable(why));
        for (const QDate& day : benchDays()) {
            for (int m = 0; m < dataserver::kMinutesPerDay; ++m) {
                for (int side = 0; side < 2; ++side) {
                    const QString name = QLatin1Char(side == 0 ? 'B' : 'S') +
                                         QDateTime(day, QTime(9, 0))
                                             .addSecs(60 * m)
                                             .toString(QStringLiteral("yyyyMMdd_HHmm")) +
                                         QStringLiteral(".dat");
                    if (!writer.add(name, files[side][m], &why, DayArchiveWriter::IndexWrite::Later))
                        qFatal("%s", qPrintable(why));
                }
            }
        }
        if (!writer.writeIndex(&why))
            qFatal("%s", qPrintable(why));
        QFile(done).open(QIODevice::WriteOnly);
        return path;
    }();
    return folder;
}

// From the window's opening to its first paint of the heat map with the
// stock's 250 days, the days' indexes in the page cache (the first, unmeasured
// opening reads them in).
void BM_StockDaysWindowFirstPaint(benchmark::State& state) {
    const QString archive = benchArchive();
    // A stock in the middle of the list, listed on both sides most of the day.
    const std::optional<QList<StockDaySeries>> newest = DayArchive(archive).daySeries(benchDays().last());
    if (!newest || newest->isEmpty())
        qFatal("the newest kept day does not read");
    const QString code = (*newest)[newest->size() / 2].code;
    QTemporaryDir folder;
    bench::NoMessages messages;
    SystemClock clock;
    AppContext context{messages, clock, ProgramFolder(folder.path()), Config{}};
    const auto openAndPaint = [&] {
        QElapsedTimer timer;
        timer.start();
        StockDaysWindow window(context, archive, code, {});
        auto* map = window.findChild<StockHeatMap*>(QStringLiteral("heatMap"));
        bool painted = false;
        QObject::connect(map, &StockHeatMap::painted, [&] { painted = painted || window.isLoaded(); });
        auto* days = window.findChild<QComboBox*>(QStringLiteral("daysBox"));
        days->setCurrentIndex(days->count() - 1);
        window.show();
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (map->days().size() != kDays)
            qFatal("the window read %d days", int(map->days().size()));
        return seconds;
    };
    openAndPaint();
    for (auto _ : state)
        state.SetIterationTime(openAndPaint());
}
BENCHMARK(BM_StockDaysWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A watch list of 200 stocks with five rules each, tried on the 250 kept days.
void BM_RuleListOverKeptDays(benchmark::State& state) {
    const DayArchive archive(benchArchive());
    const std::optional<QList<StockDaySeries>> first = archive.daySeries(benchDays().first());
    if (!first)
        qFatal("the first kept day does not read");
    QList<WatchedStock> stocks;
    for (int i = 0; i < 200; ++i) {
        using K = WatchRule::Kind;
        stocks.append(
            {(*first)[i * (first->size() / 200)].code,
             {{K::TopTenBuy, 0}, {K::TopTenSell, 0}, {K::SumUp, 5}, {K::SumDown, -5}, {K::Jump, 2}}});
    }
    int alerted = 0;
    for (auto _ : state) {
        const KeptDaysHistory history = tryKeptDays(archive, stocks, {}, {});
        if (history.daysTried != kDays)
            qFatal("tried %d days", history.daysTried);
        alerted = 0;
        for (const QList<RuleHistory>& rules : history.rules)
            for (const RuleHistory& rule : rules)
                alerted += rule.days > 0;
    }
    state.counters["rules_that_alerted"] = alerted;
}
BENCHMARK(BM_RuleListOverKeptDays)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace
