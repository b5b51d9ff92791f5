#include "DataServer.h"
#include "DataServerProcess.h"
#include "Envelope.h"
#include "SyntheticDay.h"
#include "app/LoginWindow.h"
#include "common/StringGrid.h"
#include "live/StockWindow.h"
#include "live/TopTenWindow.h"
#include "mainwindow/MainWindow.h"
#include "members/SignUp.h"
#include "snapshots/SchedulerWindow.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/MemberDb.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/RecordingUrlOpener.h"
#include "support/SettableClock.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace vantorel {
namespace {

const QDate kDay(2025, 7, 1);
constexpr int kStocks = 100;
// Every window's timer ticks four times as often as in the program: the same
// passes, a day in a minute or so.
constexpr int kTickMs = 25;
// Real time per minute of the day: enough for a few ticks of every timer.
constexpr int kRealMsPerMinute = 150;
// A minute whose files were in this long before its end gave the auto mode its chance.
constexpr int kAutoRunChanceMs = 75;

QString stemOf(QTime t) {
    return slotStem(QDateTime(kDay, t));
}

QString label(QTime t) {
    return t.toString(QStringLiteral("HH : mm"));
}

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

qint64 peakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The program as a member runs it through a whole trading day on a fast clock:
// signed in through the login window, the scheduler fetching every minute from
// the synthetic data server, the main window in auto mode, a top-10 window and
// two single-stock windows following the day, while the data server stops,
// stalls, cuts and garbles replies and the member database restarts.
class TradingDay : public ::testing::Test {
protected:
    void SetUp() override {
        m_db.clear();
        m_db.addCustomer(QStringLiteral("Member1"), QStringLiteral("pw12"));
        startServer({});
        m_clock.set(QDateTime(kDay, QTime(9, 0)));
        m_context = std::make_unique<AppContext>(
            AppContext{m_messages, m_clock, ProgramFolder(m_folder.path()),
                       Config{m_db.appSettings(), QStringLiteral("127.0.0.1"), m_server->port()}});
        m_login = std::make_unique<LoginWindow>(*m_context, m_urlOpener);
        m_login->show();
        QTest::keyClicks(test::control<QLineEdit>(*m_login, "idField"), QStringLiteral("Member1"));
        QTest::keyClicks(test::control<QLineEdit>(*m_login, "passwordField"), QStringLiteral("pw12"));
        QTest::mouseClick(test::control<QPushButton>(*m_login, "signInButton"), Qt::LeftButton);
        ASSERT_NE(m_login->mainWindow(), nullptr);
        m_main = m_login->mainWindow();
        TransferEngine& engine = m_login->transferWindow()->engine();
        // The day's faults come seconds apart, not minutes.
        engine.setStallTimeout(300);
        engine.setFirstRetryDelay(100);
        ASSERT_TRUE(test::waitUntil([&] { return engine.isConnected(); }));
        QObject::connect(&engine, &TransferEngine::replyHandled, [this](const TransferReply& reply) {
            if (reply.outcome == TransferReply::Outcome::Stored)
                m_storedAt[reply.name] << m_clock.now();
        });
    }

    // A data server on the day's clock that stands 5 s behind it: each minute
    // is published 5 s after it began.
    void startLateServer() {
        m_server.reset();
        dataserver::ServerOptions options;
        options.synthetic = true;
        options.stocks = kStocks;
        options.clock = &m_clock;
        options.lagSeconds = 5;
        m_lateServer = std::make_unique<dataserver::DataServer>(options);
        ASSERT_TRUE(m_lateServer->listen(QHostAddress::LocalHost, m_port));
    }

    // The data server, again on the same port once it has had one.
    void startServer(const QStringList& fault) {
        m_server.reset();
        QStringList arguments{QStringLiteral("--synthetic"), QStringLiteral("--stocks"),
                              QString::number(kStocks), QStringLiteral("--now"),
                              QStringLiteral("2025-07-01T15:20:59")};
        if (m_port != 0)
            arguments << QStringLiteral("--port") << QString::number(m_port);
        m_server = std::make_unique<dataserver::DataServerProcess>(arguments + fault);
        m_port = m_server->port();
    }

    QString dataFile(const QString& name) const {
        return QDir(m_context->folder.dataFolder()).filePath(name);
    }
    bool bothIn(const QString& stem) const {
        return QFile::exists(dataFile(buyFileName(stem))) && QFile::exists(dataFile(sellFileName(stem)));
    }

    void query(StockWindow* window, const QString& code) {
        auto* field = test::control<QLineEdit>(*window, "codeField");
        field->selectAll();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Lets one minute of the day pass, watching what the windows do.
    void liveThrough(QTime minute) {
        const QString stem = stemOf(minute);
        m_clock.set(QDateTime(kDay, minute));
        QElapsedTimer elapsed;
        elapsed.start();
        bool halfway = false;
        while (elapsed.elapsed() < kRealMsPerMinute) {
            if (!halfway && elapsed.elapsed() >= kRealMsPerMinute / 2) {
                m_clock.set(QDateTime(kDay, minute.addSecs(30)));
                halfway = true;
            }
            test::spin(10);
            if (bothIn(stem) && elapsed.elapsed() <= kRealMsPerMinute - kAutoRunChanceMs)
                m_couldRun.insert(stem);
            const qint32 count = m_main->results().count();
            if (count != m_lastCount) {
                m_lastCount = count;
                m_counts << m_lastCount;
            }
            if (m_top) {
                const qint32 seen = m_top->seenResultCount();
                if ((m_topCounts.isEmpty() || m_topCounts.last() != seen) && seen != 0)
                    m_topCounts << seen;
            }
        }
    }

    static QStringList minuteLabels(const StockWindow& window) {
        QStringList labels;
        const TextGrid& grid = test::control<StringGrid>(window, "minuteGrid")->grid();
        for (int r = 1; r < grid.rowCount(); ++r) {
            if (!grid.cell(0, r).isEmpty())
                labels << grid.cell(0, r);
        }
        return labels;
    }

    test::MemberDb m_db;
    std::unique_ptr<dataserver::DataServerProcess> m_server;
    quint16 m_port = 0;
    QTemporaryDir m_folder;
    test::RecordingMessages m_messages;
    test::RecordingUrlOpener m_urlOpener;
    test::SettableClock m_clock;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<LoginWindow> m_login;
    MainWindow* m_main = nullptr;
    TopTenWindow* m_top = nullptr;

    QSet<QString> m_couldRun;
    // The auto runs of each minute, as the minute the run put in the buy picker:
    // a run near a minute's end is still its own minute's.
    QHash<QString, int> m_runs;
    qint32 m_lastCount = 0;
    QList<qint32> m_counts;
    QList<qint32> m_topCounts;
    std::unique_ptr<dataserver::DataServer> m_lateServer;
    // When each stored reply came, by the day's clock.
    QHash<QString, QList<QDateTime>> m_storedAt;
};

TEST_F(TradingDay, EveryMinuteIsFetchedFollowedAndShownOnceThroughTheFaults) {
    // On its indicator: the button takes clicks on its indicator and caption only.
    QTest::mouseClick(test::control<QRadioButton>(*m_main, "autoModeButton"), Qt::LeftButton, {},
                      QPoint(6, 9));
    ASSERT_TRUE(m_main->isAutoMode());
    QObject::connect(test::control<QDateTimeEdit>(*m_main, "buyPicker"), &QDateTimeEdit::dateTimeChanged,
                     [this](const QDateTime& minute) { ++m_runs[slotStem(minute)]; });
    m_top = m_main->openTopTenWindow();
    QTest::mouseClick(test::control<QPushButton>(*m_top, "queryButton"), Qt::LeftButton);
    ASSERT_TRUE(m_top->isFollowing());
    // Two stocks of the synthetic day's list.
    QStringList codes;
    for (const QString& line :
         TextLines::ofText(
             QString::fromUtf8(dataserver::SyntheticDay(kStocks, 1).payload(QLatin1Char('B'), kDay, 0)))
             .toStringList()
             .mid(1, 2))
        codes << line.split(u',').value(1);
    ASSERT_EQ(codes.size(), 2);
    QList<StockWindow*> stocks{m_main->openStockWindow(QStringLiteral("000000")),
                               m_main->openStockWindow(QStringLiteral("000000"))};
    DownloadScheduler& scheduler = m_login->schedulerWindow()->scheduler();
    for (QTimer* timer :
         {&scheduler.backlogTimer(), &scheduler.clockTimer(), test::control<QTimer>(*m_main, "autoTimer"),
          test::control<QTimer>(*m_top, "refreshTimer"), test::control<QTimer>(*stocks[0], "refreshTimer"),
          test::control<QTimer>(*stocks[1], "refreshTimer")})
        timer->setInterval(kTickMs);

    qint64 residentAtTen = 0;
    qint64 residentAtClose = 0;
    const QTime close(15, 20);
    for (QTime t(9, 0); t <= close; t = t.addSecs(60)) {
        if (t == QTime(9, 1)) {
            query(stocks[0], codes[0]);
            query(stocks[1], codes[1]);
        }
        if (t == QTime(10, 0))
            residentAtTen = residentBytes();
        // One minute of each misbehaviour, then the server as it should be.
        if (t == QTime(10, 30))
            startServer({QStringLiteral("--fault"), QStringLiteral("stall")});
        if (t == QTime(10, 40))
            startServer({QStringLiteral("--fault"), QStringLiteral("cut")});
        if (t == QTime(10, 50))
            startServer({QStringLiteral("--fault"), QStringLiteral("bad-header")});
        if (t == QTime(10, 31) || t == QTime(10, 41) || t == QTime(10, 51) || t == QTime(11, 3))
            startServer({});
        if (t == QTime(11, 0))
            m_server.reset();
        if (t == QTime(11, 10))
            startLateServer();
        if (t == QTime(11, 40)) {
            m_lateServer.reset();
            startServer({});
        }
        if (t == QTime(13, 30)) {
            m_db.stop();
            m_db.start();
        }
        if (t == QTime(13, 31)) {
            // Through the program's own question: its account may read no table.
            EXPECT_TRUE(isUserIdTaken(m_login->database(), QStringLiteral("Member1")));
        }
        liveThrough(t);
    }
    // The last minute's files and the windows' last refresh.
    test::waitUntil([&] { return bothIn(stemOf(close)); });
    liveThrough(close);
    residentAtClose = residentBytes();

    // Every minute's two files are whole, and nothing half-written is left.
    dataserver::SyntheticDay day(kStocks, 1);
    for (QTime t(9, 0); t <= close; t = t.addSecs(60)) {
        const int minute = (t.hour() - 9) * 60 + t.minute();
        for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')}) {
            QFile f(dataFile(side + stemOf(t) + QStringLiteral(".dat")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            EXPECT_EQ(f.readAll(), dataserver::encodeEnvelope(day.payload(side, kDay, minute)))
                << f.fileName().toStdString();
        }
    }
    EXPECT_TRUE(QDir(m_context->folder.dataFolder()).entryList({QStringLiteral("*.part")}).isEmpty());
    // Each file was stored once; those the late server published came within their minute.
    EXPECT_EQ(m_storedAt.size(), 2 * 381);
    for (auto it = m_storedAt.cbegin(); it != m_storedAt.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString();
    for (QTime t(11, 11); t < QTime(11, 40); t = t.addSecs(60)) {
        for (const QString& name : {buyFileName(stemOf(t)), sellFileName(stemOf(t))})
            EXPECT_LT(m_storedAt.value(name).value(0), koreaTime(kDay, t.addSecs(60))) << name.toStdString();
    }

    // The auto mode ran once in every minute it could, never twice in one. Most
    // minutes give it the chance; the faults' minutes and the late server's half
    // hour, whose files come halfway through their minute, need not.
    EXPECT_GT(m_couldRun.size(), 270);
    // (09:00 is the minute the pickers show from the start: it counts as run.)
    m_couldRun.remove(stemOf(QTime(9, 0)));
    for (const QString& stem : std::as_const(m_couldRun))
        EXPECT_EQ(m_runs.value(stem), 1) << stem.toStdString();
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // The top-10 window followed each result once.
    EXPECT_EQ(m_topCounts, m_counts);
    // Each single-stock window, queried at 09:01, lists every minute of the day
    // once, in order: those whose files came late, after a fault, too.
    QStringList everyMinute;
    for (QTime t(9, 0); t <= close; t = t.addSecs(60))
        everyMinute << label(t);
    for (StockWindow* window : stocks)
        EXPECT_EQ(minuteLabels(*window), everyMinute);

    // What the day cost the data server.
    const qint64 requests = m_login->transferWindow()->engine().requestsSent();
    std::printf("requests sent through the day: %lld\n", static_cast<long long>(requests));
    RecordProperty("requests_sent", std::to_string(requests));

    const qint64 peak = peakResidentBytes();
    std::printf("resident memory: %.1f MiB at 10:00, %.1f MiB at 15:20, peak %.1f MiB\n",
                residentAtTen / 1048576.0, residentAtClose / 1048576.0, peak / 1048576.0);
    RecordProperty("resident_at_1000", std::to_string(residentAtTen));
    RecordProperty("resident_at_1520", std::to_string(residentAtClose));
    RecordProperty("resident_peak", std::to_string(peak));
    EXPECT_LE(std::abs(residentAtClose - residentAtTen), residentAtTen / 5);
}

} // namespace
} // namespace vantorel
