// A whole trading day with every window open: a replay window in auto mode
// follows a synthetic day of 2,500 stocks (the demo's shape) at 60×, with its
// top-10 window, three single-stock windows and the watch list of 50 stocks
// with rules, the days kept switched on. Every ten simulated minutes it samples
// what a day could leave behind (the process's resident memory, its open
// files and threads) and the window thread's longest stall since the sample
// before, and prints the series. Not a test: it proves nothing grows by
// showing it. The argument is the number of minutes replayed from 09:00: 381
// is the whole day (about 6.5 minutes), 61 the first hour (about a minute).
#include "Envelope.h"
#include "LongestStall.h"
#include "NoMessages.h"
#include "SyntheticDay.h"
#include "common/Clock.h"
#include "comparison/ResultTable.h"
#include "live/TopTenWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ReplaySession.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

using namespace vantorel;

namespace {

constexpr int kStocks = 2500;
constexpr int kWatched = 50;
constexpr int kSampleMinutes = 10;

template <typename T> T* control(const QObject& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// A field of /proc/self/status ("VmRSS", "Threads") as a number.
double statusField(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size()));
    }
    return 0;
}

int openFiles() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

struct Sample {
    QTime at;
    double residentMB;
    int files;
    int threads;
    qint64 longestStallMs;
    int minutesBuilt;
};

// The day's files in a folder as `vantorel-cli follow` writes them.
void writeDay(const QString& folder, const QDate& day, int minutes) {
    dataserver::SyntheticDay synthetic(kStocks, 11, dataserver::DayShape::Realistic);
    for (int m = 0; m < minutes; ++m) {
        for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')}) {
            QFile f(QDir(folder).filePath(
                side + QDateTime(day, QTime(9, 0)).addSecs(60 * m).toString(QStringLiteral("yyyyMMdd_HHmm")) +
                QStringLiteral(".dat")));
            f.open(QIODevice::WriteOnly);
            f.write(dataserver::encodeEnvelope(synthetic.payload(side, day, m)));
        }
    }
}

// 50 stocks spread over the day's first buy file.
QStringList watchedCodes(const QString& folder, const QDate& day) {
    TextLines read;
    decodeSnapshot(QDir(folder).filePath(QStringLiteral("B") + day.toString(QStringLiteral("yyyyMMdd")) +
                                         QStringLiteral("_0900.dat")),
                   read);
    const QStringList lines = read.toStringList();
    QStringList codes;
    for (int i = 0; i < kWatched; ++i)
        codes << lines.value(1 + i * std::max<qsizetype>(1, (lines.size() - 1) / kWatched))
                     .section(QLatin1Char(','), 1, 1);
    return codes;
}

// The watch list's file: rules of every kind on each stock.
QByteArray watchListOf(const QStringList& codes) {
    QByteArray json = R"({"stocks":[)";
    for (const QString& code : codes) {
        if (json.size() > 12)
            json += ',';
        json += R"({"code":")" + code.toLatin1() +
                R"(","rules":[{"rule":"top10-buy"},{"rule":"top10-sell"},{"rule":"sum-up","value":5},)"
                R"({"rule":"sum-down","value":-5},{"rule":"jump","value":3}]})";
    }
    return json + "]}";
}

void BM_SoakAt60x(benchmark::State& state) {
    const QDate day(2026, 12, 11);
    const int minutes = int(state.range(0));
    QTemporaryDir archive;
    writeDay(archive.path(), day, minutes);

    const QStringList watched = watchedCodes(archive.path(), day);
    QTemporaryDir program;
    {
        // The days kept on, and the watch list, as the member left them.
        QFile settings(QDir(program.path()).filePath(QStringLiteral("settings.ini")));
        settings.open(QIODevice::WriteOnly);
        settings.write("[Archive]\r\nKeepDays=\"1\"\r\nDaysKept=\"250\"\r\n");
        QFile watchList(QDir(program.path()).filePath(QStringLiteral("watchlist.json")));
        watchList.open(QIODevice::WriteOnly);
        watchList.write(watchListOf(watched));
    }
    bench::NoMessages messages;
    SystemClock clock;
    AppContext context{messages, clock, ProgramFolder(program.path()), Config{}};
    MainWindow today(context);

    std::vector<Sample> samples;
    for (auto _ : state) {
        ReplaySession* replay = today.openReplay({day, QTime(9, 0), 60, archive.path()});
        MainWindow& window = replay->window();
        control<QRadioButton>(window, "autoModeButton")->click();
        control<QPushButton>(window, "topTenButton")->click();
        auto* top = qobject_cast<TopTenWindow*>(window.liveWindows().last());
        control<QPushButton>(*top, "queryButton")->click();
        window.openWatchListWindow();
        // Three of the watched stocks followed in windows of their own.
        for (const qsizetype i : {qsizetype(0), watched.size() / 2, watched.size() - 1})
            window.openStockWindow(watched[i]);

        QSet<QString> built;
        // The replay's clock stops at 15:20: a minute whose result does not
        // come within ten simulated minutes is not waited for any longer.
        QElapsedTimer sinceResult;
        sinceResult.start();
        const auto givenUp = [&] { return sinceResult.elapsed() > 10 * 1000; };
        QObject::connect(&window.results(), &ResultTable::changed, &window, [&] {
            built.insert(window.results().stem());
            sinceResult.restart();
        });
        const QDateTime end = koreaTime(day, QTime(9, 0)).addSecs(60 * (minutes - 1));
        for (QDateTime next = koreaTime(day, QTime(9, 0)); next <= end;) {
            next = std::min(next.addSecs(60 * kSampleMinutes), end);
            const qint64 stall = bench::longestStallUntil([&] {
                return replay->clock().now() >= next.addSecs(59) ||
                       built.contains(next.toString(QStringLiteral("yyyyMMdd_HHmm"))) || givenUp();
            });
            samples.push_back({next.time(), statusField("VmRSS") / 1024.0, openFiles(),
                               int(statusField("Threads")), stall, int(built.size())});
            std::printf(
                "%s resident %.1f MB, open files %d, threads %d, longest stall %lld ms, minutes built %d\n",
                qPrintable(next.time().toString(QStringLiteral("HH:mm"))), samples.back().residentMB,
                samples.back().files, samples.back().threads, samples.back().longestStallMs,
                samples.back().minutesBuilt);
            std::fflush(stdout);
            if (next == end)
                break;
        }
        // The last result in, the windows close as the member closes them.
        bench::longestStallUntil([&] { return int(built.size()) >= minutes || givenUp(); });
        window.close();
        QEventLoop settle;
        QObject::connect(replay, &QObject::destroyed, &settle, &QEventLoop::quit);
        settle.exec();
        state.counters["minutes_built"] = double(built.size());
    }
    if (samples.size() < 2)
        return;
    // From 10:00 (the first sample when the run ends before) to the last
    // (15:20 on a whole day).
    const auto ten =
        std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.at == QTime(10, 0); });
    const Sample& first = ten != samples.end() && ten + 1 != samples.end() ? *ten : samples.front();
    const Sample& last = samples.back();
    qint64 longest = 0;
    for (const Sample& s : samples)
        longest = std::max(longest, s.longestStallMs);
    state.counters["resident_growth_MB"] = last.residentMB - first.residentMB;
    state.counters["resident_end_MB"] = last.residentMB;
    state.counters["open_files_growth"] = last.files - first.files;
    state.counters["threads_growth"] = last.threads - first.threads;
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["minutes"] = minutes;
}
BENCHMARK(BM_SoakAt60x)->Arg(381)->Arg(61)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
