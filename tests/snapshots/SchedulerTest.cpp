#include "DataServer.h"
#include "snapshots/DownloadPlan.h"
#include "snapshots/Frames.h"
#include "snapshots/SchedulerWindow.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedServer.h"
#include "support/SettableClock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace vantorel {
namespace {

using test::waitUntil;

QDateTime at(int h, int m, int s = 0) {
    return QDateTime(QDate(2025, 7, 1), QTime(h, m, s));
}

QString timeText(const QDateTime& t) {
    return t.toString(QStringLiteral("HH:mm:ss.zzz"));
}

// How the scripted server answers the requests for 09:00's two files.
struct Script {
    QTime publishedAt; // it has them from then on; never when invalid
    int refusals = 0;  // the first requests for each are answered "[ERRO]" all the same
    int replyMs = 0;   // the clock time a file's reply takes to arrive
};

// The scheduler and a real transfer window, against a loopback server that
// records the requests. The timers are stopped: each test runs the ticks itself.
class Scheduler : public ::testing::Test {
protected:
    void SetUp() override { open(); }

    void open() {
        m_context = std::make_unique<AppContext>(
            AppContext{m_messages, m_clock, ProgramFolder(m_dir.path()),
                       Config{{}, QStringLiteral("127.0.0.1"), m_server.port()}});
        m_transfer = std::make_unique<TransferWindow>(*m_context);
        ASSERT_TRUE(waitUntil([&] { return m_transfer->engine().isConnected() && m_server.hasClient(); }));
        m_schedulerWindow = std::make_unique<SchedulerWindow>(*m_context, *m_transfer);
        scheduler().backlogTimer().stop();
        scheduler().clockTimer().stop();
        QObject::connect(&m_transfer->engine(), &TransferEngine::replyHandled,
                         [this](const TransferReply& r) {
                             ++m_answers;
                             if (r.outcome == TransferReply::Outcome::Stored)
                                 ++m_stored[r.name];
                         });
    }

    // A new program on a new connection and an empty data folder.
    void restart() {
        m_schedulerWindow.reset();
        m_transfer.reset();
        QDir(m_context->folder.dataFolder()).removeRecursively();
        m_answers = 0;
        m_stored.clear();
        m_seen = m_server.received().size();
        open();
    }

    DownloadScheduler& scheduler() { return m_schedulerWindow->scheduler(); }
    TransferEngine& engine() { return m_transfer->engine(); }

    // The names of the next n request frames the server receives.
    QStringList nextRequests(qint64 n) {
        EXPECT_TRUE(
            waitUntil([&] { return m_server.received().size() - m_seen >= n * frames::kRequestSize; }));
        QStringList names;
        for (qint64 i = 0; i < n; ++i, m_seen += frames::kRequestSize)
            names << frames::nameFromField(
                QByteArrayView(m_server.received()).sliced(m_seen + frames::kHeaderSize, frames::kNameSize));
        return names;
    }

    // Runs the passes every 50 ms of the clock from `from` (the backlog pass)
    // to `to`, the server answering as the script says; the clock time of each
    // request, by name.
    QMap<QString, QStringList> follow(const Script& script, QTime from, QTime to) {
        // The replies in the order of the requests; the first may be on its way.
        struct Reply {
            QString name;
            QByteArray frame;
            bool slow;
        };
        std::deque<Reply> replies;
        bool frontStarted = false;
        QTime frontDue;
        qint64 expectedAnswers = m_answers;
        const auto sendDue = [&](QTime t) {
            while (!replies.empty()) {
                Reply& front = replies.front();
                if (front.slow && !frontStarted) {
                    m_server.send(front.frame.left(1000));
                    frontStarted = true;
                    frontDue = t.addMSecs(script.replyMs);
                }
                if (front.slow && t < frontDue)
                    return;
                m_server.send(front.slow ? front.frame.mid(1000) : front.frame);
                ++expectedAnswers;
                frontStarted = false;
                replies.pop_front();
            }
        };
        QMap<QString, QStringList> asked;
        QHash<QString, int> refusalsLeft;
        for (QTime t = from; t <= to; t = t.addMSecs(50)) {
            const QDateTime now(QDate(2025, 7, 1), t);
            m_clock.set(now);
            sendDue(t);
            const qint64 before = engine().requestsSent();
            if (t == from)
                scheduler().backlogPass();
            else
                scheduler().clockPass();
            for (const QString& name : nextRequests(engine().requestsSent() - before)) {
                asked[name] << timeText(now);
                EXPECT_FALSE(std::any_of(replies.begin(), replies.end(),
                                         [&](const Reply& r) { return r.name == name; }))
                    << "asked for again while its reply arrives: " << name.toStdString();
                const bool published = script.publishedAt.isValid() && t >= script.publishedAt;
                if (!refusalsLeft.contains(name))
                    refusalsLeft[name] = script.refusals;
                if (!published || refusalsLeft[name]-- > 0)
                    replies.push_back({name, test::erroFrame(), false});
                else
                    replies.push_back({name,
                                       test::fileFrame(test::nameBytes(name.toUtf8()), QByteArray(3000, 'f')),
                                       script.replyMs > 0});
            }
            sendDue(t);
            EXPECT_TRUE(waitUntil([&] { return m_answers >= expectedAnswers; }));
        }
        return asked;
    }

    void addFile(const QString& name) {
        ASSERT_TRUE(QDir().mkpath(m_context->folder.dataFolder()));
        QFile f(QDir(m_context->folder.dataFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Whether the engine is connected and no request for the files waits,
    // within a while: the clock stands still meanwhile.
    bool settled(const QStringList& names) {
        return waitUntil([&] {
            return engine().isConnected() && std::none_of(names.begin(), names.end(), [&](const QString& n) {
                       return scheduler().isWaiting(n);
                   });
        });
    }

    // The requests the server has received since the last call: at least
    // `expected` of them, and whatever follows within a short while.
    QStringList takeRequests(int expected = 0) {
        waitUntil([&] { return m_server.received().size() - m_seen >= expected * frames::kRequestSize; });
        test::spin(30);
        const QByteArray bytes = m_server.received().mid(m_seen);
        m_seen += bytes.size();
        QStringList names;
        for (qsizetype i = 0; i + frames::kRequestSize <= bytes.size(); i += frames::kRequestSize)
            names << frames::nameFromField(
                QByteArrayView(bytes).sliced(i + frames::kHeaderSize, frames::kNameSize));
        return names;
    }

    QTemporaryDir m_dir;
    test::ScriptedServer m_server;
    test::RecordingMessages m_messages;
    test::SettableClock m_clock;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TransferWindow> m_transfer;
    std::unique_ptr<SchedulerWindow> m_schedulerWindow;
    qsizetype m_seen = 0;
    qint64 m_answers = 0;
    QHash<QString, int> m_stored;
};

// The requests for a file of 09:00 that does not come while its minute lasts:
// 100, 200 and 400 ms after the answers, then every second.
QStringList askedThroughTheMinute() {
    QStringList times{QStringLiteral("09:00:00.000"), QStringLiteral("09:00:00.100"),
                      QStringLiteral("09:00:00.300"), QStringLiteral("09:00:00.700")};
    for (int s = 1; s < 60; ++s)
        times << QStringLiteral("09:00:%1.500").arg(s, 2, 10, QLatin1Char('0'));
    return times;
}

TEST_F(Scheduler, AsksForAMissingFileAgainWhileItMayStillComeAndNeverTwiceAtOnce) {
    struct Case {
        const char* what;
        Script script;
        QStringList requests; // of each file, by the clock
        bool stored;
    };
    const QStringList afterTheMinute{QStringLiteral("09:01:00.500"), QStringLiteral("09:01:01.500"),
                                     QStringLiteral("09:01:03.500"), QStringLiteral("09:01:07.500"),
                                     QStringLiteral("09:01:15.500"), QStringLiteral("09:01:31.500"),
                                     QStringLiteral("09:02:03.500"), QStringLiteral("09:03:03.500"),
                                     QStringLiteral("09:04:03.500"), QStringLiteral("09:05:03.500")};
    const QStringList tenMinutesOn{QStringLiteral("09:06:03.500"), QStringLiteral("09:07:03.500"),
                                   QStringLiteral("09:08:03.500"), QStringLiteral("09:09:03.500"),
                                   QStringLiteral("09:10:03.500")};
    const Case cases[] = {
        {"published 3 s late",
         {QTime(9, 0, 3), 0, 0},
         {QStringLiteral("09:00:00.000"), QStringLiteral("09:00:00.100"), QStringLiteral("09:00:00.300"),
          QStringLiteral("09:00:00.700"), QStringLiteral("09:00:01.500"), QStringLiteral("09:00:02.500"),
          QStringLiteral("09:00:03.500")},
         true},
        {"refused twice, then served",
         {QTime(9, 0), 2, 0},
         {QStringLiteral("09:00:00.000"), QStringLiteral("09:00:00.100"), QStringLiteral("09:00:00.300")},
         true},
        {"a reply that takes two seconds", {QTime(9, 0), 0, 2000}, {QStringLiteral("09:00:00.000")}, true},
        {"served four minutes after its minute",
         {QTime(9, 5), 0, 0},
         askedThroughTheMinute() + afterTheMinute,
         true},
        {"never served", {}, askedThroughTheMinute() + afterTheMinute + tenMinutesOn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // The minutes after 09:00 are in already.
        for (QTime t(9, 1); t <= QTime(9, 13); t = t.addSecs(60)) {
            addFile(buyFileName(slotStem(QDateTime(QDate(2025, 7, 1), t))));
            addFile(sellFileName(slotStem(QDateTime(QDate(2025, 7, 1), t))));
        }
        const QMap<QString, QStringList> asked = follow(c.script, QTime(9, 0), QTime(9, 13));
        EXPECT_EQ(asked.keys(),
                  (QStringList{QStringLiteral("B20250701_0900.dat"), QStringLiteral("S20250701_0900.dat")}));
        for (const QStringList& times : asked)
            EXPECT_EQ(times, c.requests);
        EXPECT_EQ(m_stored.value(QStringLiteral("B20250701_0900.dat")), c.stored ? 1 : 0);
        EXPECT_EQ(m_stored.value(QStringLiteral("S20250701_0900.dat")), c.stored ? 1 : 0);
    }
}

TEST_F(Scheduler, AfterAReconnectEveryMissingFileOfTheDayIsAskedForOnceMore) {
    engine().setFirstRetryDelay(20);
    m_clock.set(at(16, 0));
    scheduler().backlogPass();
    ASSERT_EQ(takeRequests(762).size(), 762);
    for (int i = 0; i < 762; ++i)
        m_server.send(test::erroFrame());
    ASSERT_TRUE(waitUntil([&] { return m_answers == 762; }));
    scheduler().clockPass();
    EXPECT_TRUE(takeRequests().isEmpty());

    addFile(QStringLiteral("B20250701_0905.dat"));
    addFile(QStringLiteral("S20250701_0905.dat"));
    m_server.dropClient();
    ASSERT_TRUE(waitUntil([&] { return m_server.connections() == 2 && engine().isConnected(); }));
    const QStringList again = takeRequests(760);
    ASSERT_EQ(again.size(), 760);
    EXPECT_EQ(again.first(), QStringLiteral("B20250701_0900.dat"));
    EXPECT_EQ(again.last(), QStringLiteral("S20250701_1520.dat"));
    EXPECT_EQ(again.filter(QStringLiteral("_0905")), QStringList());
    // Answered "[ERRO]" once more, they are not asked for again.
    for (int i = 0; i < 760; ++i)
        m_server.send(test::erroFrame());
    ASSERT_TRUE(waitUntil([&] { return m_answers == 762 + 760; }));
    m_clock.set(at(16, 5));
    scheduler().clockPass();
    EXPECT_TRUE(takeRequests().isEmpty());
}

TEST_F(Scheduler, WhatTheBacklogAndTheClockPassAskForDependsOnTheHourOfTheStart) {
    // The clock set, the clock pass run twice (the second finds the first's
    // requests waiting for their answers), and the requests the two make.
    struct ClockPass {
        QDateTime at;
        bool answerFirst; // what waits for its answer is answered "[ERRO]" before the clock moves
        QStringList requests;
    };
    struct Case {
        const char* what;
        QDateTime start;
        qsizetype backlogSize;
        QStringList backlogBegins;
        QString backlogEnds;
        std::vector<ClockPass> passes;
    };
    const auto minute = [](const char* hhmm) {
        return QStringList{QStringLiteral("B20250701_%1.dat").arg(QLatin1String(hhmm)),
                           QStringLiteral("S20250701_%1.dat").arg(QLatin1String(hhmm))};
    };
    const QStringList dayBegins = minute("0900") + QStringList{QStringLiteral("B20250701_0901.dat")};
    const Case cases[] = {
        // A minute before the opening is asked for only while it lasts.
        {"before the opening: no backlog, the clock pass asks for the current minute",
         at(8, 50),
         0,
         {},
         {},
         {{at(8, 50), false, minute("0850")},
          {at(8, 50).addMSecs(100), true, minute("0850")},
          {at(8, 51, 30), true, minute("0851")}}},
        // 10:05 waits for its answers, and the clock pass begins with 10:06.
        {"during the day: every missing file in time order, buy first",
         at(10, 5, 30),
         132,
         dayBegins,
         QStringLiteral("S20250701_1005.dat"),
         {{at(10, 5, 50), false, {}}, {at(10, 6, 0), false, minute("1006")}}},
        {"after the close: the whole day, and the clock pass rests",
         at(16, 0),
         762,
         dayBegins,
         QStringLiteral("S20250701_1520.dat"),
         {{at(16, 0), false, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        m_clock.set(c.start);
        scheduler().clockPass(); // the clock pass waits for the backlog
        EXPECT_TRUE(takeRequests().isEmpty());
        scheduler().backlogPass();
        EXPECT_TRUE(scheduler().backlogHasRun());
        const QStringList backlog = takeRequests(int(c.backlogSize));
        ASSERT_EQ(backlog.size(), c.backlogSize);
        EXPECT_EQ(backlog.mid(0, c.backlogBegins.size()), c.backlogBegins);
        EXPECT_EQ(backlog.isEmpty() ? QString() : backlog.last(), c.backlogEnds);
        scheduler().backlogPass(); // it runs once

        qint64 asked = backlog.size();
        QStringList waiting;
        for (const ClockPass& pass : c.passes) {
            SCOPED_TRACE(timeText(pass.at).toStdString());
            if (pass.answerFirst) {
                for (qint64 i = m_answers; i < asked; ++i)
                    m_server.send(test::erroFrame());
                ASSERT_TRUE(waitUntil([&] { return m_answers == asked; }));
                for (const QString& name : std::as_const(waiting))
                    EXPECT_FALSE(scheduler().isWaiting(name)) << name.toStdString();
            }
            m_clock.set(pass.at);
            scheduler().clockPass();
            scheduler().clockPass();
            waiting = takeRequests(int(pass.requests.size()));
            EXPECT_EQ(waiting, pass.requests);
            for (const QString& name : std::as_const(waiting))
                EXPECT_TRUE(scheduler().isWaiting(name)) << name.toStdString();
            asked += waiting.size();
        }
    }
}

TEST_F(Scheduler, TheClockPassRunsTo1520AndAFileThatCameIsNotAskedForAgain) {
    m_clock.set(at(15, 20, 58));
    addFile(QStringLiteral("B20250701_1520.dat"));
    scheduler().backlogPass();
    ASSERT_EQ(takeRequests(761).size(), 761);
    for (int i = 0; i < 760; ++i)
        m_server.send(test::erroFrame());
    m_server.send(test::fileFrame(test::nameBytes("S20250701_1520.dat"), "sell"));
    ASSERT_TRUE(waitUntil([&] { return m_answers == 761; }));
    EXPECT_FALSE(scheduler().mayStillArrive(QStringLiteral("S20250701_1520.dat")));
    // The last ten minutes are asked for again until 15:31; 15:20, whose files
    // are in, and the minutes after it never.
    for (const QTime& t : {QTime(15, 20, 59), QTime(15, 21), QTime(15, 25), QTime(15, 45)}) {
        m_clock.set(QDateTime(QDate(2025, 7, 1), t));
        scheduler().clockPass();
        const QStringList names = takeRequests();
        for (const QString& name : names)
            EXPECT_LT(name.mid(10, 4), QStringLiteral("1520")) << name.toStdString();
        if (t == QTime(15, 45)) {
            EXPECT_EQ(names, QStringList());
        }
        const qint64 answered = m_answers;
        for (qsizetype i = 0; i < names.size(); ++i)
            m_server.send(test::erroFrame());
        ASSERT_TRUE(waitUntil([&] { return m_answers == answered + names.size(); }));
    }
}

TEST_F(Scheduler, FilesAlreadyPresentAreNotAskedFor) {
    addFile(QStringLiteral("B20250701_0900.dat"));
    addFile(QStringLiteral("S20250701_0900.dat"));
    addFile(QStringLiteral("B20250701_0901.dat"));
    m_clock.set(at(9, 1, 10));
    scheduler().backlogPass();
    EXPECT_EQ(takeRequests(1), QStringList{QStringLiteral("S20250701_0901.dat")});
    scheduler().clockPass();
    EXPECT_TRUE(takeRequests().isEmpty());
}

// The server sends every file from the minute it begins, except the buy file of
// 09:02: it announces a length no file can have, and the engine gives the
// connection up. The clock stands still while requests wait and while the
// engine connects again.
TEST_F(Scheduler, AFileWhoseReplyBreaksTheConnectionIsSetAsideAndEveryOtherFileArrivesInItsMinute) {
    const QString bad = QStringLiteral("B20250701_0902.dat");
    engine().setFirstRetryDelay(10);
    engine().setLongestRetryDelay(80);
    QList<int> reconnectWaits;
    QObject::connect(&engine(), &TransferEngine::retryScheduled, [&](int ms) { reconnectWaits << ms; });
    QMap<QString, QStringList> asked;
    m_server.answerEach([&](const QString& name) {
        asked[name] << timeText(m_clock.now());
        const QByteArray field = test::nameBytes(name.toUtf8());
        if (name == bad)
            return test::fileFrameWithLength(field, qint64(100) << 20, {});
        if (slotOfStem(name.mid(1, 13)) > m_clock.now())
            return test::erroFrame();
        return test::fileFrame(field, "file");
    });
    QHash<QString, QDateTime> storedAt;
    QObject::connect(&engine(), &TransferEngine::replyHandled, [&](const TransferReply& reply) {
        if (reply.outcome == TransferReply::Outcome::Stored)
            storedAt.insert(reply.name, m_clock.now());
    });
    QStringList day;
    for (QTime t(9, 0); t <= QTime(9, 14); t = t.addSecs(60)) {
        const QString stem = slotStem(QDateTime(QDate(2025, 7, 1), t));
        day << buyFileName(stem) << sellFileName(stem);
    }
    m_clock.set(at(9, 0));
    scheduler().backlogPass();
    ASSERT_TRUE(settled(day));
    for (QDateTime t = at(9, 0).addMSecs(100); t <= at(9, 14); t = t.addMSecs(100)) {
        m_clock.set(t);
        // The server goes away and comes back after the bad file was given up:
        // it is asked for once more. The connection it breaks then does not
        // bring it back, although the pass that gives it up again runs before
        // the engine is connected again.
        if (t == at(9, 13, 30)) {
            m_server.dropClient();
            ASSERT_TRUE(waitUntil([&] { return !engine().isConnected(); }));
            ASSERT_TRUE(settled(day));
            scheduler().clockPass();
            ASSERT_TRUE(waitUntil([&] { return !engine().isConnected(); }));
        }
        scheduler().clockPass();
        ASSERT_TRUE(settled(day)) << timeText(t).toStdString();
    }

    // Asked alone, 1, 2, 4, … up to 60 s after each answer until ten minutes
    // after its minute; then once more after a reconnection it did not cause.
    EXPECT_EQ(asked.value(bad), (QStringList{QStringLiteral("09:02:00.000"), QStringLiteral("09:02:01.000"),
                                             QStringLiteral("09:02:03.000"), QStringLiteral("09:02:07.000"),
                                             QStringLiteral("09:02:15.000"), QStringLiteral("09:02:31.000"),
                                             QStringLiteral("09:03:03.000"), QStringLiteral("09:04:03.000"),
                                             QStringLiteral("09:05:03.000"), QStringLiteral("09:06:03.000"),
                                             QStringLiteral("09:07:03.000"), QStringLiteral("09:08:03.000"),
                                             QStringLiteral("09:09:03.000"), QStringLiteral("09:10:03.000"),
                                             QStringLiteral("09:11:03.000"), QStringLiteral("09:12:03.000"),
                                             QStringLiteral("09:13:30.000")}));
    EXPECT_FALSE(scheduler().mayStillArrive(bad));
    EXPECT_FALSE(storedAt.contains(bad));
    // Every other file is stored as its minute begins, asked once; the sell
    // file of 09:02, asked behind the bad one, again on the next connection.
    for (const QString& name : std::as_const(day)) {
        if (name == bad)
            continue;
        const QString minuteBegins =
            name.mid(10, 2) + QLatin1Char(':') + name.mid(12, 2) + QStringLiteral(":00.000");
        EXPECT_EQ(timeText(storedAt.value(name)), minuteBegins) << name.toStdString();
        EXPECT_EQ(asked.value(name),
                  QStringList(name.endsWith(QLatin1String("0902.dat")) ? 2 : 1, minuteBegins))
            << name.toStdString();
    }
    // A connection on which nothing was answered makes the next wait twice as
    // long; a file answered starts it again from the first.
    EXPECT_EQ(reconnectWaits,
              (QList<int>{10, 10, 20, 40, 80, 80, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20}));
}

// At 11:00 the backlog's first file comes with a length no file can have, once,
// as when a server goes away in the middle of a reply: its minute is long
// over, yet it is asked for once more, alone, and then comes.
TEST_F(Scheduler, AFileOfAMinuteLongOverWhoseReplyBrokeTheConnectionIsAskedOnceMoreAlone) {
    engine().setFirstRetryDelay(10);
    const QString first = QStringLiteral("B20250701_0900.dat");
    QMap<QString, QStringList> asked;
    m_server.answerEach([&](const QString& name) {
        asked[name] << timeText(m_clock.now());
        const QByteArray field = test::nameBytes(name.toUtf8());
        return name == first && asked[name].size() == 1 ? test::fileFrameWithLength(field, -1, {})
                                                        : test::fileFrame(field, "file");
    });
    QStringList day;
    for (const QString& stem : backlogStems(at(11, 0)))
        day << buyFileName(stem) << sellFileName(stem);

    m_clock.set(at(11, 0));
    scheduler().backlogPass();
    ASSERT_TRUE(settled(day));
    for (QDateTime t = at(11, 0).addMSecs(100); t <= at(11, 0, 3); t = t.addMSecs(100)) {
        m_clock.set(t);
        scheduler().clockPass();
        ASSERT_TRUE(settled(day)) << timeText(t).toStdString();
    }
    EXPECT_EQ(asked.value(first),
              (QStringList{QStringLiteral("11:00:00.000"), QStringLiteral("11:00:01.000")}));
    // It and everything asked behind it, which came on the next connection, are in.
    for (const QString& name : std::as_const(day)) {
        EXPECT_TRUE(QFile::exists(QDir(m_context->folder.dataFolder()).filePath(name))) << name.toStdString();
        EXPECT_EQ(m_stored.value(name), 1) << name.toStdString();
    }
}

// The data server stops at 10:27:40 and is back at 10:30:01, under a running
// scheduler whose timers tick as in the program.
TEST(SchedulerReconnect, MinutesMissedWhileTheServerWasAwayAreFetchedOnceItIsBack) {
    QTemporaryDir dir;
    test::RecordingMessages messages;
    test::SettableClock clock(at(10, 27, 30));
    dataserver::ServerOptions options;
    options.synthetic = true;
    options.stocks = 20;
    options.now = at(15, 30);
    auto server = std::make_unique<dataserver::DataServer>(options);
    ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    const quint16 port = server->port();
    AppContext context{messages, clock, ProgramFolder(dir.path()),
                       Config{{}, QStringLiteral("127.0.0.1"), port}};
    TransferWindow transfer(context);
    QHash<QString, int> stored;
    QObject::connect(&transfer.engine(), &TransferEngine::replyHandled, [&](const TransferReply& reply) {
        if (reply.outcome == TransferReply::Outcome::Stored)
            ++stored[reply.name];
    });
    SchedulerWindow manager(context, transfer);
    const auto has = [&](const QString& stem) {
        const QDir data(context.folder.dataFolder());
        return QFileInfo::exists(data.filePath(buyFileName(stem))) &&
               QFileInfo::exists(data.filePath(sellFileName(stem)));
    };
    ASSERT_TRUE(waitUntil([&] { return has(QStringLiteral("20250701_1027")); }));
    ASSERT_EQ(stored.size(), 2 * 88);

    clock.set(at(10, 27, 40));
    server.reset();
    ASSERT_TRUE(waitUntil([&] { return !transfer.engine().isConnected(); }));
    clock.set(at(10, 28, 10));
    test::spin(300);
    clock.set(at(10, 29, 10));
    test::spin(300);
    clock.set(at(10, 30, 1));
    server = std::make_unique<dataserver::DataServer>(options);
    ASSERT_TRUE(server->listen(QHostAddress::LocalHost, port));

    ASSERT_TRUE(waitUntil([&] {
        return has(QStringLiteral("20250701_1028")) && has(QStringLiteral("20250701_1029")) &&
               has(QStringLiteral("20250701_1030"));
    }));
    test::spin(200);
    for (const QString& stem : {QStringLiteral("20250701_1028"), QStringLiteral("20250701_1029")}) {
        for (const QString& name : {buyFileName(stem), sellFileName(stem)}) {
            EXPECT_EQ(stored.value(name), 1) << name.toStdString();
            QFile file(QDir(context.folder.dataFolder()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), server->fileFor(name)) << name.toStdString();
        }
    }
    // Nothing is stored twice, the current minute's files neither.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_TRUE(QDir(context.folder.dataFolder()).entryList({QStringLiteral("*.part")}).isEmpty());
}

TEST(TransferWindowTest, AsksForAFileByItsFieldAndRefusesAnEmptyOne) {
    QTemporaryDir dir;
    test::ScriptedServer server;
    test::RecordingMessages messages;
    test::SettableClock clock;
    AppContext context{messages, clock, ProgramFolder(dir.path()),
                       Config{{}, QStringLiteral("127.0.0.1"), server.port()}};
    TransferWindow transfer(context);
    EXPECT_EQ(transfer.windowTitle(), QStringLiteral("수신용"));
    ASSERT_TRUE(waitUntil([&] { return transfer.engine().isConnected(); }));

    transfer.show();
    auto* requestButton = test::control<QPushButton>(transfer, "requestButton");
    QTest::mouseClick(requestButton, Qt::LeftButton);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("Please enter a file name.")});
    QTest::keyClicks(test::control<QLineEdit>(transfer, "fileNameField"),
                     QStringLiteral(" B20250701_0900.dat "));
    QTest::mouseClick(requestButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.received().size() == 262; }));
    EXPECT_EQ(server.received().mid(6, 20), QByteArray(" B20250701_0900.dat "));

    // A reply's trouble reaches the member as a notice.
    server.send(test::fileFrame(test::nameBytes("../up.dat"), "x"));
    ASSERT_TRUE(waitUntil([&] { return messages.opened.size() == 1; }));
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.opened[0].startsWith(
        QStringLiteral("Error receiving file: refused file name \"../up.dat\"")));
}

} // namespace
} // namespace vantorel
