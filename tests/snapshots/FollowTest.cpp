/*
 * Exercises the vantorel-cli follow command end to end against a DataServerProcess serving a
 * synthetic trading day. The tests cover recovery when the server goes away and comes back, ending
 * at --until, grace for minutes that never arrive, one faulty file, argument checks, closed days
 * and late openings. Follower runs follow --json in the background and keeps each output line,
 * both raw and parsed, so a test can poll it with waitUntil. The other tests run the tool to
 * completion with runTool and then check its exit code, stdout, stderr and output folder. Each
 * minute yields two files, named by buyFileName and sellFileName from a yyyyMMdd_HHMM stamp.
 */
#include "DataServerProcess.h"
#include "snapshots/SnapshotFiles.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>

namespace vantorel {
namespace {

using dataserver::DataServerProcess;
using test::waitUntil;

// A Friday the exchange is open.
const QDate kFollowedDay(2026, 12, 11);

// The day's synthetic files, every minute of it there already.
std::unique_ptr<DataServerProcess> startServer(quint16 port = 0) {
    // The server's clock stands at 15:30 on kFollowedDay, so every minute the follower asks for
    // already exists. The port argument is passed through unchanged as --port.
    return std::make_unique<DataServerProcess>(
        QStringList{QStringLiteral("--synthetic"), QStringLiteral("--stocks"), QStringLiteral("20"),
                    QStringLiteral("--now"), kFollowedDay.toString(Qt::ISODate) + QStringLiteral("T15:30:00"),
                    QStringLiteral("--port"), QString::number(port)});
}

// For example, today("0905") gives "20261211_0905", the stamp passed to buyFileName and
// sellFileName.
QString today(const QString& hhmm) {
    return kFollowedDay.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_') + hhmm;
}

// The follower's clock from that time of the day.
QString clockFrom(const QString& time) {
    // For example, clockFrom("10:29:30") gives "20261211T10:29:30", the full [YYYYMMDDT]HH:MM[:SS]
    // form that --clock-from accepts.
    return kFollowedDay.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') + time;
}

// vantorel-cli follow --json, its lines read as they come.
class Follower {
public:
    // The process starts before the slot is connected. Its output is only read when the event loop
    // runs, inside waitUntil or spin, so lines arrive while a test polls.
    explicit Follower(const QStringList& arguments) {
        m_process.start(test::toolPath(QStringLiteral("vantorel-cli")),
                        QStringList{QStringLiteral("follow"), QStringLiteral("--json")} + arguments);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            // Only complete lines are taken. A partial line stays buffered until its newline
            // arrives, so JSON is never parsed half-written.
            while (m_process.canReadLine()) {
                // raw keeps the exact bytes for member-order checks, and lines keeps the parsed
                // object at the same index. A line that is not JSON becomes an empty object.
                raw.append(m_process.readLine().trimmed());
                lines.append(QJsonDocument::fromJson(raw.last()).object());
            }
        });
    }
    // Kills and waits so the child never outlives the test, including when an ASSERT returns
    // early.
    ~Follower() {
        m_process.kill();
        m_process.waitForFinished();
    }
    // Names stored from line `from` on.
    QStringList storedSince(qsizetype from) const {
        // Passing a size of lines taken earlier as from limits the result to output produced since
        // then.
        QStringList names;
        for (qsizetype i = from; i < lines.size(); ++i) {
            if (lines[i].value(QStringLiteral("outcome")).toString() == QLatin1String("stored"))
                names << lines[i].value(QStringLiteral("name")).toString();
        }
        return names;
    }
    // Returns the index of the first line at or after from whose event matches, or -1 if there is
    // none yet.
    qsizetype eventAt(const QString& event, qsizetype from = 0) const {
        for (qsizetype i = from; i < lines.size(); ++i) {
            if (lines[i].value(QStringLiteral("event")).toString() == event)
                return i;
        }
        return -1;
    }
    QProcess& process() { return m_process; }

    // Public so that tests can count and search the output directly.
    QList<QJsonObject> lines;
    QList<QByteArray> raw;

private:
    QProcess m_process;
};

// Follows the port through an outage at the start, catches up the day, then rides out a second
// outage in which two stored files are deleted.
TEST(Follow, CatchesUpWheneverTheServerComesBackAndEndsCleanlyOnSigterm) {
    // A port with no server behind it yet.
    quint16 port = startServer()->port();
    // The port came from a server that was destroyed at once, so the follower first finds nothing
    // listening there.
    QTemporaryDir dir;
    Follower follower({QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(port),
                       QStringLiteral("--out"), dir.path(), QStringLiteral("--clock-from"),
                       clockFrom(QStringLiteral("10:29:30"))});
    // A retry event shows the follower keeps trying instead of exiting. Nothing may be stored
    // before a server exists.
    ASSERT_TRUE(waitUntil([&] { return follower.eventAt(QStringLiteral("retry")) >= 0; }));
    EXPECT_TRUE(follower.storedSince(0).isEmpty());

    // Up: the whole day so far, each file once. The failed attempts before made
    // one loss, however many retries.
    auto server = startServer(port);
    // The clock starts at 10:29:30, so 09:00 through 10:29 is 90 minutes, or 180 files. The check
    // uses >= because the running clock may add later minutes.
    ASSERT_TRUE(waitUntil([&] { return follower.storedSince(0).size() >= 2 * 90; }, 10000));
    // Leaves time for any duplicate or late lines to arrive before they are counted.
    test::spin(300);
    const auto lost =
        std::count_if(follower.lines.begin(), follower.lines.end(), [](const QJsonObject& line) {
            return line.value(QStringLiteral("event")).toString() == QLatin1String("lost");
        });
    // The whole first outage must produce one lost event, however many retries it took.
    EXPECT_EQ(lost, 1);
    QStringList stored = follower.storedSince(0);
    for (const QString& hhmm : {QStringLiteral("0900"), QStringLiteral("1000"), QStringLiteral("1028")}) {
        // Each file must be stored exactly once, not fetched again during the catch-up.
        EXPECT_EQ(stored.count(buyFileName(today(hhmm))), 1) << hhmm.toStdString();
        EXPECT_EQ(stored.count(sellFileName(today(hhmm))), 1) << hhmm.toStdString();
    }
    EXPECT_TRUE(stored.contains(sellFileName(today(QStringLiteral("1029")))));
    // Members in the order a reader expects.
    EXPECT_TRUE(std::any_of(follower.raw.begin(), follower.raw.end(), [&](const QByteArray& line) {
        // Checked on the raw bytes because parsing would hide the order. The members must come as
        // name, outcome, then bytes.
        return line.startsWith(QByteArray(R"({"name":")") +
                               buyFileName(today(QStringLiteral("0900"))).toUtf8() +
                               R"(","outcome":"stored","bytes":)");
    }));
    // The connected line must match exactly, including the port that was actually used.
    EXPECT_TRUE(follower.raw.contains(QByteArray(R"({"event":"connected","server":"127.0.0.1:)") +
                                      QByteArray::number(port) + R"("})"));

    // Down and up again: what went missing meanwhile comes back, nothing else.
    server.reset();
    // The follower must notice that the server is gone before files are deleted behind its back.
    ASSERT_TRUE(waitUntil([&] { return follower.eventAt(QStringLiteral("lost")) >= 0; }));
    const QDir out(dir.path());
    // These two files stand for output lost while the server is down. After the reconnect they
    // must be fetched again and nothing else.
    for (const QString& name :
         {buyFileName(today(QStringLiteral("0905"))), sellFileName(today(QStringLiteral("0905")))})
        ASSERT_TRUE(QFile::remove(out.filePath(name)));
    // Marks the first line after the outage. Later lookups start here so events from the first
    // connection are ignored.
    const qsizetype downAt = follower.lines.size();
    server = startServer(port);
    // A connected event after downAt proves a fresh connection, not the one found earlier.
    ASSERT_TRUE(waitUntil([&] { return follower.eventAt(QStringLiteral("connected"), downAt) >= 0; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return follower.storedSince(downAt).size() >= 2; }));
    test::spin(300);
    stored = follower.storedSince(downAt);
    // Minutes at the edge of the follower's running clock may show up here as well, so they are
    // left out of the exact comparison.
    stored.removeIf([](const QString& name) {
        return name.endsWith(QLatin1String("_1029.dat")) || name.endsWith(QLatin1String("_1030.dat"));
    });
    // Only the two deleted files come back. The rest of the day already on disk is not fetched
    // again.
    EXPECT_EQ(stored, (QStringList{buyFileName(today(QStringLiteral("0905"))),
                                   sellFileName(today(QStringLiteral("0905")))}));

#ifdef Q_OS_UNIX
    ::kill(pid_t(follower.process().processId()), SIGTERM);
    // On SIGTERM the follower must exit normally with code 0 within five seconds and leave no
    // *.part file behind.
    ASSERT_TRUE(follower.process().waitForFinished(5000));
    EXPECT_EQ(follower.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(follower.process().exitCode(), 0);
    EXPECT_EQ(out.entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
#else
    // Another process's Ctrl+C reaches only a console it shares: ended here.
    follower.process().kill();
    // The process is killed here, so no clean-exit checks are made on this platform.
    ASSERT_TRUE(follower.process().waitForFinished(5000));
#endif
    // Exactly 180 .dat files remain: the whole day once, with both deleted files restored.
    EXPECT_EQ(out.entryList({QStringLiteral("*.dat")}, QDir::Files).size(), 2 * 90);
}

// Without --json the output is plain text. The clock starts at 09:04:59 with --until 09:05, so the
// run must end by itself with exit code 0.
TEST(Follow, EndsByItselfAtUntilWithTheDayFetched) {
    auto server = startServer();
    QTemporaryDir dir;
    const test::ToolRun run =
        test::runTool(QStringLiteral("vantorel-cli"),
                      {QStringLiteral("follow"), QStringLiteral("--server"),
                       QStringLiteral("127.0.0.1:%1").arg(server->port()), QStringLiteral("--out"),
                       dir.path(), QStringLiteral("--clock-from"), clockFrom(QStringLiteral("09:04:59")),
                       QStringLiteral("--until"), QStringLiteral("09:05")},
                      15000);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The text output must begin with the connection line and end with the completion line.
    EXPECT_TRUE(run.out.startsWith("connected to 127.0.0.1:")) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("end: every minute is in\n")) << run.out.toStdString();
    // Every minute before --until.
    for (const QString& hhmm : {QStringLiteral("0900"), QStringLiteral("0901"), QStringLiteral("0902"),
                                QStringLiteral("0903"), QStringLiteral("0904")}) {
        EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(buyFileName(today(hhmm))))) << hhmm.toStdString();
        EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(sellFileName(today(hhmm)))))
            << hhmm.toStdString();
    }
    // A run that ends by itself must leave no *.part file behind.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

// The server's day stops at 09:03:30 and the follower's clock starts at 09:05:58 with --until
// 09:06 and a two-second grace, so 09:04 and 09:05 can never arrive.
TEST(Follow, NamesTheMinutesNotThereYetOnceAndFailsWithTheMinutesThatNeverCame) {
    // The server's day stands at 09:03: the follower's 09:04 and 09:05 are not there.
    DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"), QStringLiteral("20"),
                              QStringLiteral("--now"),
                              kFollowedDay.toString(Qt::ISODate) + QStringLiteral("T09:03:30")});
    QTemporaryDir dir;
    test::ToolRun run = test::runTool(
        QStringLiteral("vantorel-cli"),
        {QStringLiteral("follow"), QStringLiteral("--json"), QStringLiteral("--server"),
         QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("--out"), dir.path(),
         QStringLiteral("--clock-from"), clockFrom(QStringLiteral("09:05:58")), QStringLiteral("--until"),
         QStringLiteral("09:06"), QStringLiteral("--grace"), QStringLiteral("2")},
        15000);
    // Asked for again and again through the grace, said missing once, and named at the end.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // Exit code 1 with both minutes listed in the final end line.
    EXPECT_TRUE(run.out.endsWith(R"({"event":"end","missing":["0904","0905"]})"
                                 "\n"))
        << run.out.toStdString();
    // Buy 0904 and sell 0905 each get exactly one error line with zero bytes, even though they are
    // asked for again through the grace.
    for (const QString& name :
         {buyFileName(today(QStringLiteral("0904"))), sellFileName(today(QStringLiteral("0905")))}) {
        const QByteArray line = R"({"name":")" + name.toUtf8() + R"(","outcome":"error","bytes":0})";
        EXPECT_EQ(run.out.count(line + '\n'), 1) << name.toStdString() << "\n" << run.out.toStdString();
    }
    // 09:00 through 09:03 is four minutes, or eight files.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.dat")}, QDir::Files).size(), 2 * 4);

    // After the close, with no server: not "done", but a clear failure.
    const quint16 nobody = startServer()->port();
    // The clock starts at 16:00, past --until 15:00, and nothing is listening on the port. The run
    // must report the missing server rather than succeed as if done.
    run = test::runTool(QStringLiteral("vantorel-cli"),
                        {QStringLiteral("follow"), QStringLiteral("--server"),
                         QStringLiteral("127.0.0.1:%1").arg(nobody), QStringLiteral("--out"), dir.path(),
                         QStringLiteral("--clock-from"), clockFrom(QStringLiteral("16:00")),
                         QStringLiteral("--until"), QStringLiteral("15:00")},
                        15000);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("the data server did not come back")) << run.err.toStdString();
}

// Every minute exists, but one file comes with an impossible length. The follower must drop that
// connection and still store everything else.
TEST(Follow, StoresEveryMinuteButTheFileTheServerCannotSendAndNamesOnlyItsMinuteMissing) {
    // Every minute is there; the buy file of 09:02 comes with a length no file
    // can have, and the follower gives each connection it comes on up.
    const QString bad = buyFileName(today(QStringLiteral("0902")));
    // --fault-file limits the bad-length fault to the single file named bad.
    DataServerProcess server(
        {QStringLiteral("--synthetic"), QStringLiteral("--stocks"), QStringLiteral("20"),
         QStringLiteral("--now"), kFollowedDay.toString(Qt::ISODate) + QStringLiteral("T15:30:00"),
         QStringLiteral("--fault"), QStringLiteral("bad-length"), QStringLiteral("--fault-file"), bad});
    QTemporaryDir dir;
    const test::ToolRun run = test::runTool(
        QStringLiteral("vantorel-cli"),
        {QStringLiteral("follow"), QStringLiteral("--json"), QStringLiteral("--server"),
         QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("--out"), dir.path(),
         QStringLiteral("--clock-from"), clockFrom(QStringLiteral("09:04:58")), QStringLiteral("--until"),
         QStringLiteral("09:05"), QStringLiteral("--grace"), QStringLiteral("2")},
        20000);
    // The end line lists only 0902, the minute of the bad buy file, while its sell file is still
    // stored.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(R"({"event":"end","missing":["0902"]})"
                                 "\n"))
        << run.out.toStdString();
    // The bad file is reported as refused with zero bytes, not as error.
    EXPECT_TRUE(run.out.contains(R"({"name":")" + bad.toUtf8() + R"(","outcome":"refused","bytes":0})"))
        << run.out.toStdString();
    // The server was there all along.
    EXPECT_FALSE(run.err.contains("did not come back")) << run.err.toStdString();
    const QDir out(dir.path());
    for (const QString& hhmm : {QStringLiteral("0900"), QStringLiteral("0901"), QStringLiteral("0902"),
                                QStringLiteral("0903"), QStringLiteral("0904")}) {
        for (const QString& name : {buyFileName(today(hhmm)), sellFileName(today(hhmm))})
            EXPECT_EQ(QFile::exists(out.filePath(name)), name != bad) << name.toStdString();
    }
    EXPECT_EQ(out.entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

// Each case must exit with code 1 and have its message on stderr.
TEST(Follow, RefusesBadArgumentsAndUnusableFolders) {
    QTemporaryDir dir;
    // A plain file, so that --out pointing at something other than a folder fails with "cannot
    // write into".
    QFile file(QDir(dir.path()).filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A well-formed HOST:PORT, so each case fails on some other argument.
    const QString server = QStringLiteral("127.0.0.1:1");
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // "localhost" has no port, "25:00" has an hour out of range, "9:30" lacks a two-digit hour,
    // and a trailing --server has no value.
    const Case cases[] = {
        {{QStringLiteral("--out"), dir.path()}, "--server wants HOST:PORT"},
        {{QStringLiteral("--server"), QStringLiteral("localhost"), QStringLiteral("--out"), dir.path()},
         "--server wants HOST:PORT"},
        {{QStringLiteral("--server"), server}, "--out wants a folder"},
        {{QStringLiteral("--server"), server, QStringLiteral("--out"), file.fileName()}, "cannot write into"},
        {{QStringLiteral("--server"), server, QStringLiteral("--out"), dir.path(), QStringLiteral("--until"),
          QStringLiteral("25:00")},
         "--until wants HH:MM"},
        {{QStringLiteral("--server"), server, QStringLiteral("--out"), dir.path(),
          QStringLiteral("--clock-from"), QStringLiteral("9:30")},
         "--clock-from wants [YYYYMMDDT]HH:MM[:SS]"},
        {{QStringLiteral("--server"), server, QStringLiteral("--out"), dir.path(), QStringLiteral("--fast")},
         "unknown argument --fast"},
        {{QStringLiteral("--server"), server, QStringLiteral("--out"), dir.path(), QStringLiteral("--grace"),
          QStringLiteral("soon")},
         "--grace wants a number of seconds"},
        {{QStringLiteral("--server")}, "--server wants a value"},
    };
    for (const Case& c : cases) {
        const test::ToolRun run = test::runTool(QStringLiteral("vantorel-cli"),
                                                QStringList{QStringLiteral("follow")} + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

// 2026-12-31 is treated as a closed day, although the synthetic server would still serve minutes
// for it.
TEST(Follow, EndsAtOnceOnADayTheExchangeIsClosedUnlessToldToFollowAnyDay) {
    // The server would publish the year-end closing's minutes, were it asked.
    const QDate closed(2026, 12, 31);
    DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"), QStringLiteral("20"),
                              QStringLiteral("--now"),
                              closed.toString(Qt::ISODate) + QStringLiteral("T15:30:00")});
    // Every run shares the server, the clock and --until 09:02. Only the folder and the extra
    // arguments change.
    const auto follow = [&](const QString& folder, const QStringList& more) {
        return test::runTool(
            QStringLiteral("vantorel-cli"),
            QStringList{QStringLiteral("follow"), QStringLiteral("--json"), QStringLiteral("--server"),
                        QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("--out"), folder,
                        QStringLiteral("--clock-from"), QStringLiteral("20261231T09:01:59"),
                        QStringLiteral("--until"), QStringLiteral("09:02")} +
                more,
            15000);
    };
    QTemporaryDir dir;
    // The clock starts at 09:01:59 on the closed day.
    test::ToolRun run = follow(dir.path(), {});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The whole output is a single closed event with the date and the reason text, and the exit
    // code is still 0.
    EXPECT_EQ(run.out, QByteArray(R"({"event":"closed","date":"20261231","why":"연말 휴장일"})"
                                  "\n"));
    // Not even a connection.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    QTemporaryDir anyDay;
    // With --any-day the day is followed anyway. 09:00 and 09:01 are fetched and none is missing.
    run = follow(anyDay.path(), {QStringLiteral("--any-day")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(R"({"event":"end","missing":[]})"
                                 "\n"))
        << run.out.toStdString();
    // Two minutes give four files.
    EXPECT_EQ(QDir(anyDay.path()).entryList({QStringLiteral("*.dat")}, QDir::Files).size(), 2 * 2);
}

// The clock starts at 10:01:59 with --until 10:02. Only minutes from the 10:00 opening count.
TEST(Follow, OnALateOpeningAsksForNothingBeforeTheOpeningNorCountsItMissing) {
    // The first trading day of 2026 opened at 10:00; the server has 09:00 on anyway.
    DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"), QStringLiteral("20"),
                              QStringLiteral("--now"), QStringLiteral("2026-01-02T15:30:00")});
    QTemporaryDir dir;
    const test::ToolRun run =
        test::runTool(QStringLiteral("vantorel-cli"),
                      {QStringLiteral("follow"), QStringLiteral("--json"), QStringLiteral("--server"),
                       QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("--out"), dir.path(),
                       QStringLiteral("--clock-from"), QStringLiteral("20260102T10:01:59"),
                       QStringLiteral("--until"), QStringLiteral("10:02")},
                      15000);
    // None missing: the server's 09:xx minutes are neither asked for nor counted.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(R"({"event":"end","missing":[]})"
                                 "\n"))
        << run.out.toStdString();
    // Sorted by name, so B files come before S files and minutes come in order within each.
    const QStringList stored = QDir(dir.path()).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    EXPECT_EQ(stored,
              (QStringList{QStringLiteral("B20260102_1000.dat"), QStringLiteral("B20260102_1001.dat"),
                           QStringLiteral("S20260102_1000.dat"), QStringLiteral("S20260102_1001.dat")}));
}

} // namespace
} // namespace vantorel
