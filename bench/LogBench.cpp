// The log's cost: the same work with the program's lines at info level
// written to the day's file, and with every line of ours off, in the same run.
// Arg 0: off; 1: info to a file, as the program runs.
#include "DataServer.h"
#include "DataServerProcess.h"
#include "Envelope.h"
#include "LongestStall.h"
#include "NoMessages.h"
#include "log/LogHandler.h"
#include "log/LogWriter.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ReplaySession.h"
#include "snapshots/TransferEngine.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

const QDate kDay(2025, 7, 1);

QString fileName(QChar side, int minute) {
    return side +
           QDateTime(kDay, QTime(9, 0)).addSecs(60 * minute).toString(QStringLiteral("yyyyMMdd_HHmm")) +
           QStringLiteral(".dat");
}

// The handler as the program installs it; the lines on or off.
class LogSetting {
public:
    explicit LogSetting(bool on)
        : m_writer(m_folder.path()) {
        QLoggingCategory::setFilterRules(on ? QString() : QStringLiteral("vantorel.*=false"));
        installLogHandler({&m_writer, false});
    }
    ~LogSetting() {
        removeLogHandler();
        QLoggingCategory::setFilterRules({});
    }
    qint64 bytesWritten() {
        m_writer.flush();
        qint64 total = 0;
        for (const QFileInfo& info : QDir(m_folder.path()).entryInfoList(QDir::Files))
            total += info.size();
        return total;
    }

private:
    QTemporaryDir m_folder;
    LogWriter m_writer;
};

// A whole day's backlog (762 files of 2,500 stocks on both sides) fetched at
// once from a data server in a process of its own, each file logged as it is
// stored; the counter is the window thread's longest stall.
void BM_FullDayBacklog(benchmark::State& state) {
    dataserver::DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--shape"),
                                          QStringLiteral("full"), QStringLiteral("--stocks"),
                                          QStringLiteral("2500"), QStringLiteral("--now"),
                                          QStringLiteral("2025-07-01T15:25:00")});
    QStringList names;
    for (int m = 0; m < 381; ++m)
        names << fileName(QLatin1Char('B'), m) << fileName(QLatin1Char('S'), m);
    // The whole day once: the server makes each file at its first request.
    const auto fetchAll = [&] {
        QTemporaryDir data;
        TransferEngine engine(QStringLiteral("127.0.0.1"), server.port(), data.path());
        int answered = 0;
        QObject::connect(&engine, &TransferEngine::replyHandled, [&](const TransferReply&) { ++answered; });
        QObject::connect(&engine, &TransferEngine::connected, [&] {
            for (const QString& name : std::as_const(names))
                engine.request(name);
        });
        engine.start();
        const qint64 stall = bench::longestStallUntil([&] { return answered == names.size(); });
        engine.stop();
        return stall;
    };
    fetchAll();
    LogSetting log(state.range(0) != 0);
    qint64 longest = 0;
    for (auto _ : state)
        longest = std::max(longest, fetchAll());
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["log_bytes"] = double(log.bytesWritten());
}
BENCHMARK(BM_FullDayBacklog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The auto run: a replay window in auto mode following 10 minutes of an
// archived day (2,500 stocks on both sides) at 60×; the time is the wall
// clock's, the counter the window thread's longest stall.
void BM_AutoRun(benchmark::State& state) {
    constexpr int kMinutes = 10;
    QTemporaryDir archive;
    dataserver::SyntheticDay synthetic(2500, 7, dataserver::DayShape::Full);
    for (int m = 0; m < kMinutes + 1; ++m) {
        for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')}) {
            QFile f(QDir(archive.path()).filePath(fileName(side, m)));
            f.open(QIODevice::WriteOnly);
            f.write(dataserver::encodeEnvelope(synthetic.payload(side, kDay, m)));
        }
    }
    QTemporaryDir live;
    bench::NoMessages messages;
    SystemClock clock;
    AppContext context{messages, clock, ProgramFolder(live.path()), Config{}};
    MainWindow today(context);
    LogSetting log(state.range(0) != 0);
    qint64 longest = 0;
    for (auto _ : state) {
        ReplaySession* replay = today.openReplay({kDay, QTime(9, 0), 60, archive.path()});
        MainWindow& window = replay->window();
        window.findChild<QRadioButton*>(QStringLiteral("autoModeButton"))->click();
        bench::longestStallUntil([&] { return window.results().count() >= 2; });
        longest = std::max(
            longest, bench::longestStallUntil([&] { return window.results().count() >= 2 * kMinutes; }));
        window.close();
        QEventLoop settle;
        QObject::connect(replay, &QObject::destroyed, &settle, &QEventLoop::quit);
        settle.exec();
    }
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["log_bytes"] = double(log.bytesWritten());
}
BENCHMARK(BM_AutoRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
