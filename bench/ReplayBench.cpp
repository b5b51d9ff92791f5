// A whole trading day replayed headless from an archive, as
// `vantorel-cli replay --archive DIR --speed 0 --json` does it.
#include "Envelope.h"
#include "Replay.h"
#include "SyntheticDay.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

const QDate kDay(2025, 7, 1);

// 381 minutes of 2,500 stocks on both sides, written once before timing
// starts: every stock in every file, the worst case.
void BM_ReplayArchivedDay(benchmark::State& state) {
    QTemporaryDir archive;
    dataserver::SyntheticDay day(2500, 1, dataserver::DayShape::Full);
    const QDir dir(archive.path());
    const QList<int> minutes = cli::replayMinutes(900, 1520);
    qint64 bytes = 0;
    for (int m = 0; m < minutes.size(); ++m) {
        const QString stem = slotStem(QDateTime(kDay, QTime(minutes[m] / 100, minutes[m] % 100)));
        for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')}) {
            QFile f(dir.filePath(side + stem + QStringLiteral(".dat")));
            if (!f.open(QIODevice::WriteOnly)) {
                state.SkipWithError("cannot write the archive");
                return;
            }
            bytes += f.write(dataserver::encodeEnvelope(day.payload(side, kDay, m)));
        }
    }
    qint64 lines = 0;
    qint64 results = 0;
    for (auto _ : state) {
        cli::replayArchive(archive.path(), kDay, minutes, [&](const cli::MinuteResult& minute) {
            const QStringList printed = cli::replayLines(minute, true);
            lines += printed.size();
            results += minute.result ? 1 : 0;
            benchmark::DoNotOptimize(printed);
        });
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["minutes"] = double(results) / double(state.iterations());
    state.counters["lines"] = double(lines) / double(state.iterations());
}
BENCHMARK(BM_ReplayArchivedDay)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
