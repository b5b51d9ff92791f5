/*
 * Tests TransferEngine against ScriptedServer, a local server whose bytes each test scripts.
 * Requests go out as 262-byte "[REQT]" frames, and framed replies are stored in a data folder and
 * reported through replyHandled, notice and startFailed. The fixture connects one engine and
 * records every signal. Tests then send whole, split, malformed, oversized, refused or missing
 * frames and read back the folder. Other tests cover breaking and reopening the connection: bad
 * lengths, silence, stalls, a server restart, a doubling retry delay, a bound on queued requests,
 * and requests made before the first connection.
 */
#include "snapshots/TransferEngine.h"
#include "snapshots/Frames.h"
#include "snapshots/SnapshotFiles.h"
#include "support/EventLoop.h"
#include "support/LogLines.h"
#include "support/QtPrinters.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

namespace vantorel {
namespace {

using test::erroFrame;
using test::fileFrame;
using test::fileFrameWithLength;
using test::nameBytes;
using test::ScriptedServer;
using test::waitUntil;
using Outcome = TransferReply::Outcome;

// An engine connected to a scripted server, with everything it reports kept.
class TransferEngineTest : public ::testing::Test {
protected:
    // Each TEST_F starts connected. A test that needs another folder calls connectTo again, which
    // replaces the engine and its signal connections.
    void SetUp() override { connectTo(m_server.port()); }

    // An empty folder means the Data subfolder of the temporary dir. ASSERT_TRUE here returns only
    // from this helper, so the calling test goes on after a failed connection.
    void connectTo(quint16 port, const QString& folder = {}) {
        m_engine = std::make_unique<TransferEngine>(QStringLiteral("127.0.0.1"), port,
                                                    folder.isEmpty() ? dataFolder() : folder);
        QObject::connect(m_engine.get(), &TransferEngine::replyHandled,
                         [this](const TransferReply& r) { m_replies.push_back(r); });
        QObject::connect(m_engine.get(), &TransferEngine::notice,
                         [this](const QString& t) { m_notices << t; });
        QObject::connect(m_engine.get(), &TransferEngine::startFailed,
                         [this](const QString& t) { m_startErrors << t; });
        m_engine->start();
        // Waits on both ends, so the server has the client before any test sends to it.
        ASSERT_TRUE(waitUntil([&] { return m_engine->isConnected() && m_server.hasClient(); }));
    }

    QString dataFolder() const { return QDir(m_dir.path()).filePath(QStringLiteral("Data")); }
    QString dataFile(const QString& name) const { return QDir(dataFolder()).filePath(name); }
    QByteArray contentOf(const QString& name) const {
        QFile f(dataFile(name));
        // The "<missing>" marker makes a missing file unequal to any expected content, including
        // an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show in
    // the exact-list comparisons.
    QStringList folderEntries() const { return QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden); }
    bool waitForReplies(size_t n) {
        // Waits for at least n replies; more may arrive, so tests check the exact size separately.
        return waitUntil([&] { return m_replies.size() >= n; });
    }

    QTemporaryDir m_dir;
    ScriptedServer m_server;
    // m_engine is declared after m_dir and m_server, so it is destroyed before them.
    std::unique_ptr<TransferEngine> m_engine;
    std::vector<TransferReply> m_replies;
    QStringList m_notices;
    QStringList m_startErrors;
};

TEST_F(TransferEngineTest, RequestFramesAre262BytesWithTheNameCutAt256Utf8Bytes) {
    m_engine->request(QStringLiteral("B20250304_1337.dat"));
    // Each '가' is 3 UTF-8 bytes, 300 in all. The cut is on bytes, so the field ends with one byte
    // of the 86th character.
    const QString longName = QString(100, QChar(u'가')); // 300 UTF-8 bytes
    m_engine->request(longName);
    ASSERT_TRUE(waitUntil([&] { return m_server.received().size() == 2 * 262; }));
    const QByteArray bytes = m_server.received();
    EXPECT_EQ(bytes.left(6), QByteArray("[REQT]"));
    EXPECT_EQ(bytes.mid(6, 18), QByteArray("B20250304_1337.dat"));
    // The 18 name bytes at offset 6 are followed by 238 zero bytes, filling the frame to 262.
    EXPECT_EQ(bytes.mid(24, 238), QByteArray(238, '\0'));
    EXPECT_EQ(bytes.mid(262, 6), QByteArray("[REQT]"));
    EXPECT_EQ(bytes.mid(268, 256), longName.toUtf8().left(256));
    EXPECT_TRUE(m_notices.isEmpty());
}

TEST_F(TransferEngineTest, StoresRepliesByTheirFramesOneAfterAnother) {
    // Distinct markers at both ends make a truncated or shifted write show in the comparison.
    const QByteArray tenThousand = QByteArray(10000, 'x').replace(0, 5, "start").replace(9995, 5, "finis");
    {
        // old.dat starts with a longer content, so reading back exactly "new" shows the reply
        // replaced the file rather than writing over its start.
        QFile old(dataFile(QStringLiteral("old.dat")));
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a much longer earlier content");
    }
    // All of it at once, as back-to-back replies arrive.
    m_server.send(fileFrame(nameBytes("big.dat"), tenThousand) + fileFrame(nameBytes("empty.dat"), {}) +
                  erroFrame() + QByteArray("[file]") + fileFrame(nameBytes("  padded.dat   \t"), "p") +
                  fileFrame(nameBytes("old.dat"), "new"));
    ASSERT_TRUE(waitForReplies(6));
    const std::vector<std::pair<Outcome, QString>> expected{
        {Outcome::Stored, QStringLiteral("big.dat")},
        {Outcome::Stored, QStringLiteral("empty.dat")},
        {Outcome::ServerError, QString()},
        {Outcome::UnknownHeader, QString()},
        {Outcome::Stored, QStringLiteral("padded.dat")},
        {Outcome::Stored, QStringLiteral("old.dat")},
    };
    ASSERT_EQ(m_replies.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m_replies[i].outcome, expected[i].first) << i;
        EXPECT_EQ(m_replies[i].name, expected[i].second) << i;
    }
    EXPECT_EQ(m_replies[0].bytes, 10000);
    EXPECT_EQ(contentOf(QStringLiteral("big.dat")), tenThousand);
    EXPECT_EQ(contentOf(QStringLiteral("empty.dat")), QByteArray());
    EXPECT_EQ(contentOf(QStringLiteral("padded.dat")), QByteArray("p"));
    EXPECT_EQ(contentOf(QStringLiteral("old.dat")), QByteArray("new"));
    EXPECT_TRUE(m_notices.isEmpty()) << m_notices.join(u'\n').toStdString();
    // No name containing ".part" may remain once all six replies are handled.
    EXPECT_EQ(folderEntries().filter(QStringLiteral(".part")), QStringList());
}

TEST_F(TransferEngineTest, AReplyTrickledByteByByteIsStoredWhole) {
    const QByteArray frame = fileFrame(nameBytes("slow.dat"), QByteArray(5000, 's'));
    // The 5000-byte frame arrives in 997-byte pieces with the event loop spun between them, so one
    // reply spans many reads.
    for (qsizetype i = 0; i < frame.size(); i += 997) {
        m_server.send(frame.mid(i, 997));
        test::spin(2);
    }
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(m_replies[0].outcome, Outcome::Stored);
    EXPECT_EQ(contentOf(QStringLiteral("slow.dat")), QByteArray(5000, 's'));
}

TEST_F(TransferEngineTest, OnlyDataFileNamesAreStoredTheRestIsRefusedAndReadAway) {
    // Each refused frame's content is still read away, so the accepted frames after it stay in
    // step. Each refusal gives one notice.
    const QByteArray refused[] = {// Paths and what is no name.
                                  "../escape.dat", "sub/x.dat", "..\\x.dat", "C:x.dat", "..", ".",
                                  QByteArray(10, ' '),
                                  QByteArray("a\x01"
                                             "b.dat"),
                                  // Outside the alphabet of data file names.
                                  "utf8-가.dat", "a b.dat", "x*.dat", "x?.dat", "<x>.dat", "x|y.dat",
                                  "x\"y.dat", ".hidden", "-x.dat", "x.dat\xc2\xa0", QByteArray(65, 'a'),
                                  // Names Windows takes for devices, and names ending in a dot.
                                  "CON", "con.dat", "Prn.txt", "aux", "NUL.tar.gz", "COM1", "com9.part",
                                  "LPT1.dat", "lpt9", "x.", "x.dat.", "NUL."};
    // These mark the edges: 64 bytes passes where 65 fails. A device name is refused alone or
    // before a dot, but not inside a longer name (COM10, CONSOLE, nul_x, LPTX). A leading
    // underscore passes where a leading dash or dot fails.
    const QByteArray accepted[] = {"B20250701_0900.dat", "_x",          "a-b.c_d",   QByteArray(64, 'a'),
                                   "COM10.dat",          "CONSOLE.dat", "nul_x.dat", "LPTX"};
    QByteArray stream;
    for (const QByteArray& n : refused)
        stream += fileFrame(nameBytes(n), "evil");
    for (const QByteArray& n : accepted)
        stream += fileFrame(nameBytes(n), "fine");
    m_server.send(stream);
    ASSERT_TRUE(waitForReplies(std::size(refused) + std::size(accepted)));
    for (size_t i = 0; i < std::size(refused); ++i)
        EXPECT_EQ(m_replies[i].outcome, Outcome::Refused) << refused[i].toStdString();
    QStringList stored;
    for (size_t i = 0; i < std::size(accepted); ++i) {
        EXPECT_EQ(m_replies[std::size(refused) + i].outcome, Outcome::Stored) << accepted[i].toStdString();
        EXPECT_EQ(contentOf(QString::fromUtf8(accepted[i])), QByteArray("fine")) << accepted[i].toStdString();
        stored << QString::fromUtf8(accepted[i]);
    }
    stored.sort();
    QStringList entries = folderEntries();
    entries.sort();
    // The folder holds exactly the accepted names and nothing from a refused frame.
    EXPECT_EQ(entries, stored);
    // The parent of Data must not receive "../escape.dat".
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("escape.dat"))));
    ASSERT_EQ(m_notices.size(), qsizetype(std::size(refused)));
    for (const QString& n : std::as_const(m_notices))
        EXPECT_TRUE(n.startsWith(QStringLiteral("Error receiving file: "))) << n.toStdString();
}

TEST_F(TransferEngineTest, ALengthNoFileCanHaveDropsTheConnectionAndWritesNothing) {
    m_engine->setFirstRetryDelay(20);
    QStringList lost;
    QObject::connect(m_engine.get(), &TransferEngine::connectionLost, [&](const QString& r) { lost << r; });
    // The lengths are negative values, the minimum, one past kLongestSnapshotFile, and the
    // maximum.
    const qint64 lengths[] = {-5, -1, std::numeric_limits<qint64>::min(), kLongestSnapshotFile + 1,
                              std::numeric_limits<qint64>::max()};
    for (const qint64 length : lengths) {
        SCOPED_TRACE(length);
        // Each round reconnects and reuses the fixture's lists, so everything collected is cleared
        // first.
        m_replies.clear();
        m_notices.clear();
        lost.clear();
        // The connection count and received size are taken before the request, so the waits below
        // count only this round.
        const int connections = m_server.connections();
        const qsizetype received = m_server.received().size();
        m_engine->request(QStringLiteral("bad.dat"));
        ASSERT_TRUE(waitUntil([&] { return m_server.received().size() == received + frames::kRequestSize; }));
        // What follows the bad length is never read as a reply.
        m_server.send(fileFrameWithLength(nameBytes("bad.dat"), length, "content") +
                      fileFrame(nameBytes("after.dat"), "after"));
        ASSERT_TRUE(waitForReplies(1));
        EXPECT_EQ(m_replies[0].outcome, Outcome::Refused);
        EXPECT_EQ(m_replies[0].name, QStringLiteral("bad.dat"));
        EXPECT_EQ(m_replies[0].requested, QStringLiteral("bad.dat"));
        EXPECT_TRUE(m_replies[0].brokeConnection);
        EXPECT_EQ(m_replies[0].refusal, QStringLiteral("length %1 bytes, outside 0 to 67108864").arg(length));
        // After the 20 ms first retry delay, the engine reconnects, raising the server's
        // connection count by one.
        ASSERT_TRUE(
            waitUntil([&] { return m_server.connections() == connections + 1 && m_engine->isConnected(); }));
        // The 50 ms spin gives any late after.dat reply time to appear before the counts are
        // checked.
        test::spin(50);
        EXPECT_EQ(m_replies.size(), 1u);
        EXPECT_EQ(folderEntries(), QStringList());
        EXPECT_EQ(lost.size(), 1);
        ASSERT_EQ(m_notices.size(), 1);
        EXPECT_EQ(
            m_notices[0],
            QStringLiteral("Error receiving file: \"bad.dat\" came with a length of %1 bytes.").arg(length));
    }
}

TEST_F(TransferEngineTest, AServerSilentWhileARequestWaitsIsALostConnection) {
    m_engine->setSilenceTimeout(300);
    m_engine->setFirstRetryDelay(20);
    QStringList lost;
    QObject::connect(m_engine.get(), &TransferEngine::connectionLost, [&](const QString& r) { lost << r; });

    // Nothing asked, nothing owed.
    test::spin(600);
    EXPECT_EQ(lost, QStringList());

    // A slow link that keeps delivering bytes is not silent.
    m_engine->request(QStringLiteral("slow.dat"));
    const QByteArray frame = fileFrame(nameBytes("slow.dat"), QByteArray(3000, 's'));
    // Pieces of 300 bytes, 100 ms apart, take about a second in all, far past 300 ms. No gap
    // reaches the timeout, though, so silence is measured from the last byte, not from the
    // request.
    for (qsizetype i = 0; i < frame.size(); i += 300) {
        m_server.send(frame.mid(i, 300));
        test::spin(100);
    }
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(m_replies[0].outcome, Outcome::Stored);
    test::spin(600);
    EXPECT_EQ(lost, QStringList());
    EXPECT_EQ(m_server.connections(), 1);

    // A request and no byte: the connection is given up and opened again, and
    // the request the server owed first is the one it broke on.
    m_engine->request(QStringLiteral("never.dat"));
    // Two requests wait. The Failed reply names never.dat, the first one owed. behind.dat gets no
    // reply, before or after the reconnect.
    m_engine->request(QStringLiteral("behind.dat"));
    ASSERT_TRUE(waitUntil([&] { return !lost.isEmpty(); }));
    // The 0.3 s in the text comes from the 300 ms set above.
    const QString reason = QStringLiteral("The data server sent nothing for 0.3 s while requests waited.");
    EXPECT_EQ(lost, QStringList{reason});
    EXPECT_EQ(m_notices, QStringList{QStringLiteral("Connection to the data server lost: ") + reason});
    ASSERT_EQ(m_replies.size(), 2u);
    EXPECT_EQ(m_replies[1].outcome, Outcome::Failed);
    EXPECT_EQ(m_replies[1].requested, QStringLiteral("never.dat"));
    EXPECT_TRUE(m_replies[1].brokeConnection);
    ASSERT_TRUE(waitUntil([&] { return m_server.connections() == 2 && m_engine->isConnected(); }));
    EXPECT_EQ(m_replies.size(), 2u);
}

TEST_F(TransferEngineTest, WhatWaitsToGoOutIsBounded) {
    // Written faster than any socket takes them, requests pile up until the bound.
    int accepted = 0;
    // All 20000 requests are made without spinning the event loop. request returns false for each
    // one past the bound.
    for (int i = 0; i < 20000; ++i)
        accepted += m_engine->request(QStringLiteral("file%1.dat").arg(i)) ? 1 : 0;
    // Only loose bounds are checked, so the exact limit can change without failing the test.
    EXPECT_GT(accepted, 762);
    EXPECT_LT(accepted, 20000);
    // Only one notice appears, however many requests were turned away.
    EXPECT_EQ(m_notices, QStringList{QStringLiteral(
                             "Error sending file request: the data server is not reading the requests.")});
    EXPECT_EQ(m_engine->requestsSent(), accepted);
    // Every request accepted goes out whole.
    ASSERT_TRUE(waitUntil([&] { return m_server.received().size() == accepted * frames::kRequestSize; }));
    test::spin(50);
    EXPECT_EQ(m_server.received().size(), accepted * frames::kRequestSize);
}

TEST_F(TransferEngineTest, AFolderThatCannotBeCreatedDrainsTheReply) {
    // Where the data folder should be there is a file.
    QFile blocker(QDir(m_dir.path()).filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = blocker.fileName() + QStringLiteral("/Data");
    // Replies are cleared before connectTo replaces the engine, so indexes below count only the
    // new one.
    m_replies.clear();
    connectTo(m_server.port(), folder);
    // a.dat fails, but its 6000 bytes are still consumed, so the error frame behind them is read
    // as a frame.
    m_server.send(fileFrame(nameBytes("a.dat"), QByteArray(6000, 'a')) + erroFrame());
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(m_replies[0].outcome, Outcome::Failed);
    // The stream stayed in step: the next frame was read as a frame.
    EXPECT_EQ(m_replies[1].outcome, Outcome::ServerError);
    EXPECT_EQ(m_notices,
              QStringList{QStringLiteral("Failed to create directory: ") + folder + QLatin1Char('/')});
}

// A reply that stops part-way through its file: the server falls silent, or
// goes away and comes back on its port.
struct BrokenReply {
    const char* name; // of the case
    // When true, the server closes after the partial send and a new one opens on the same port.
    // When false, it stays up and the stall timeout breaks the connection.
    bool serverRestarts;
    int stallTimeoutMs; // 0: the engine's own
    // The delay before the first attempt to reconnect.
    int firstRetryDelayMs;
    const char* file;
    qsizetype sent;          // of its 10000 bytes
    QString notice;          // the first notice, or how it begins when the server goes away
    const char* servedAfter; // the file served once the engine is connected again
    QByteArray content;
};

// gtest prints the case name in failure messages instead of dumping the struct's bytes.
void PrintTo(const BrokenReply& c, std::ostream* os) {
    *os << c.name;
}

class TransferEngineBrokenReply : public TransferEngineTest,
                                  public ::testing::WithParamInterface<BrokenReply> {};

TEST_P(TransferEngineBrokenReply, LeavesNothingUnderItsNameAndTheEngineGoesOn) {
    const BrokenReply& c = GetParam();
    if (c.stallTimeoutMs)
        m_engine->setStallTimeout(c.stallTimeoutMs);
    m_engine->setFirstRetryDelay(c.firstRetryDelayMs);
    // The frame declares 10000 bytes but carries only c.sent, each one the file name's first
    // character.
    m_server.send(fileFrameWithLength(nameBytes(c.file), 10000, QByteArray(c.sent, c.file[0])));
    const quint16 port = m_server.port();
    if (c.serverRestarts) {
        // The 50 ms spin lets the partial data reach the engine before the server closes.
        test::spin(50);
        m_server.close();
    }
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(m_replies[0].outcome, Outcome::Failed);
    EXPECT_TRUE(m_replies[0].brokeConnection);
    // A reply cut short leaves no file under its name and nothing else in the folder.
    EXPECT_FALSE(QFile::exists(dataFile(QString::fromUtf8(c.file))));
    EXPECT_EQ(folderEntries(), QStringList());
    ASSERT_TRUE(waitUntil([&] { return !m_notices.isEmpty(); }));
    if (c.serverRestarts)
        EXPECT_TRUE(m_notices[0].startsWith(c.notice)) << m_notices[0].toStdString();
    else
        EXPECT_EQ(m_notices, QStringList{c.notice});

    // Points at whichever server is live: the original, or the one restarted on the same port.
    ScriptedServer* server = &m_server;
    std::unique_ptr<ScriptedServer> again;
    if (c.serverRestarts) {
        // While it is down, the flood of requests shows one failure.
        ASSERT_TRUE(waitUntil([&] { return !m_engine->isConnected(); }));
        // Fifty requests while disconnected give a single "Error sending file request" notice, for
        // two notices with the loss's.
        for (int i = 0; i < 50; ++i)
            m_engine->request(QStringLiteral("B20250701_0900.dat"));
        test::spin(100);
        EXPECT_EQ(m_notices.filter(QStringLiteral("Error sending file request: ")).size(), 1)
            << m_notices.join(u'\n').toStdString();
        EXPECT_EQ(m_notices.size(), 2);

        // The server comes back on its port: the engine finds it and requests flow silently.
        again = std::make_unique<ScriptedServer>(port);
        server = again.get();
        // The longer 10000 ms wait allows for the retry delay growing between failed attempts.
        ASSERT_TRUE(waitUntil([&] { return m_engine->isConnected() && again->hasClient(); }, 10000));
        m_engine->request(QString::fromUtf8(c.servedAfter));
        // Exactly one frame arrives. The flood used the same name as servedAfter, so it and this
        // request reach the new server as a single request.
        ASSERT_TRUE(waitUntil([&] { return again->received().size() == 262; }));
    } else {
        // With the server still up, the engine drops the stalled connection and opens a second
        // one.
        ASSERT_TRUE(waitUntil([&] { return m_server.connections() == 2 && m_engine->isConnected(); }));
    }
    // In the stalled case the same name is served again without a new request. In the restart case
    // it answers the request just made.
    server->send(fileFrame(nameBytes(c.servedAfter), c.content));
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(contentOf(QString::fromUtf8(c.servedAfter)), c.content);
    // No notice more than the break's, and the flood's when the server was away.
    EXPECT_EQ(m_notices.size(), c.serverRestarts ? 2 : 1) << m_notices.join(u'\n').toStdString();
    EXPECT_TRUE(m_startErrors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    , TransferEngineBrokenReply,
    ::testing::Values(BrokenReply{"Stalled", false, 300, 50, "stall.dat", 3000,
                                  QStringLiteral("Error receiving file: Read timed out."), "stall.dat",
                                  "whole"},
                      // The retry delay is long enough that no attempt to reconnect is under
                      // way while the requests are sent.
                      BrokenReply{"CutAndServerRestarted", true, 0, 400, "cut.dat", 4000,
                                  QStringLiteral("Connection to the data server lost: "),
                                  "B20250701_0900.dat", "back"}),
    [](const ::testing::TestParamInfo<BrokenReply>& info) { return std::string(info.param.name); });

TEST(TransferEngineStart, RequestsMadeWhileTheFirstConnectionOpensAreSentOnceItIsOpenAndAnsweredInOrder) {
    QTemporaryDir dir;
    ScriptedServer server;
    test::LogLines log;
    TransferEngine engine(QStringLiteral("127.0.0.1"), server.port(), dir.path());
    std::vector<TransferReply> replies;
    QObject::connect(&engine, &TransferEngine::replyHandled,
                     [&](const TransferReply& r) { replies.push_back(r); });
    engine.start();
    // start() does not connect at once, so the requests below are made before the first connection
    // opens.
    ASSERT_FALSE(engine.isConnected());
    EXPECT_TRUE(engine.request(QStringLiteral("B20250701_0900.dat")));
    EXPECT_TRUE(engine.request(QStringLiteral("S20250701_0900.dat")));
    // Already on its way: not asked for twice.
    EXPECT_TRUE(engine.request(QStringLiteral("B20250701_0900.dat")));
    ASSERT_TRUE(waitUntil([&] { return server.received().size() == 2 * frames::kRequestSize; }));
    // A request already sent but not yet answered is also not sent again.
    EXPECT_TRUE(engine.request(QStringLiteral("S20250701_0900.dat")));
    // nameFromField reads back the 256-byte name field at offset 6 of each frame.
    EXPECT_EQ(frames::nameFromField(QByteArrayView(server.received()).sliced(6, 256)),
              QStringLiteral("B20250701_0900.dat"));
    EXPECT_EQ(frames::nameFromField(QByteArrayView(server.received()).sliced(262 + 6, 256)),
              QStringLiteral("S20250701_0900.dat"));
    EXPECT_EQ(engine.requestsSent(), 2);

    // Each answer names the request it answers.
    server.send(erroFrame() + QByteArray("[file]") + fileFrame(nameBytes("S20250701_0900.dat"), "sell"));
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 3; }));
    EXPECT_EQ(replies[0].outcome, Outcome::ServerError);
    EXPECT_EQ(replies[0].requested, QStringLiteral("B20250701_0900.dat"));
    EXPECT_EQ(replies[1].outcome, Outcome::UnknownHeader);
    EXPECT_EQ(replies[1].requested, QString());
    EXPECT_EQ(replies[2].outcome, Outcome::Stored);
    EXPECT_EQ(replies[2].requested, QStringLiteral("S20250701_0900.dat"));
    EXPECT_EQ(server.received().size(), 2 * frames::kRequestSize);
    // The refusal is in the log at info level, with the server's reason.
    EXPECT_TRUE(
        log.waitFor(QStringLiteral(" info vantorel.transfer: B20250701_0900.dat refused by the server: "
                                   "it answered \"[ERRO]\", it has no such file (yet)")))
        << log.lines().join(u'\n').toStdString();

    // Answered, it may be asked for again.
    EXPECT_TRUE(engine.request(QStringLiteral("B20250701_0900.dat")));
    ASSERT_TRUE(waitUntil([&] { return server.received().size() == 3 * frames::kRequestSize; }));
    EXPECT_EQ(engine.requestsSent(), 3);
}

TEST(TransferEngineStart, TheRetryDelayDoublesUpToItsCapAndStartsAgainAfterAConnectionThatAnswered) {
    QTemporaryDir dir;
    quint16 port = 0;
    {
        ScriptedServer probe;
        port = probe.port();
    }
    TransferEngine engine(QStringLiteral("127.0.0.1"), port, dir.path());
    engine.setFirstRetryDelay(10);
    engine.setLongestRetryDelay(80);
    QList<int> delays;
    QObject::connect(&engine, &TransferEngine::retryScheduled, [&](int ms) { delays << ms; });
    int replies = 0;
    QObject::connect(&engine, &TransferEngine::replyHandled, [&] { ++replies; });
    engine.start();
    ASSERT_TRUE(waitUntil([&] { return delays.size() >= 6; }));
    // The delay starts at 10 and doubles to the 80 cap: 10, 20, 40, 80, 80, 80.
    EXPECT_EQ(delays.mid(0, 6), (QList<int>{10, 20, 40, 80, 80, 80}));

    // A connection that answers a request: the next loss waits the first delay.
    auto server = std::make_unique<ScriptedServer>(port);
    ASSERT_TRUE(waitUntil([&] { return engine.isConnected() && server->hasClient(); }, 1000));
    engine.request(QStringLiteral("a.dat"));
    ASSERT_TRUE(waitUntil([&] { return server->received().size() == frames::kRequestSize; }));
    // An answered request resets the delay to its first value.
    server->send(erroFrame());
    ASSERT_TRUE(waitUntil([&] { return replies == 1; }));
    delays.clear();

    // A server that takes every connection and drops it at once: each wait
    // is twice the one before, as when it takes none.
    for (int i = 1; i <= 4; ++i) {
        // Each drop counts as a loss on a connection that answered nothing, so the delay keeps
        // doubling.
        server->dropClient();
        ASSERT_TRUE(waitUntil([&] { return server->connections() == i + 1 && server->hasClient(); }));
    }
    EXPECT_EQ(delays, (QList<int>{10, 20, 40, 80}));

    // Nobody there: the wait stays at its cap.
    delays.clear();
    // With no server, the delay stays at its cap.
    server->close();
    ASSERT_TRUE(waitUntil([&] { return delays.size() >= 2; }));
    EXPECT_EQ(delays.mid(0, 2), (QList<int>{80, 80}));
}

TEST(TransferEngineStart, AFailedFirstConnectionIsAStartErrorAndIsRetried) {
    QTemporaryDir dir;
    quint16 port = 0;
    {
        ScriptedServer probe;
        port = probe.port();
    }
    TransferEngine engine(QStringLiteral("127.0.0.1"), port, dir.path());
    engine.setFirstRetryDelay(50);
    QStringList startErrors;
    QObject::connect(&engine, &TransferEngine::startFailed, [&](const QString& t) { startErrors << t; });
    engine.start();
    // startFailed fires for the failed first connection. The check at the end shows that later
    // failed retries do not fire it again.
    ASSERT_TRUE(waitUntil([&] { return !startErrors.isEmpty(); }));
    // The socket's own text, in Korean as Qt's texts are.
    EXPECT_EQ(startErrors, QStringList{QStringLiteral("연결이 거부됨")});
    // A server now opens on the port, and the engine's retries reach it.
    ScriptedServer server(port);
    ASSERT_TRUE(waitUntil([&] { return engine.isConnected(); }));
    EXPECT_EQ(startErrors.size(), 1);
}

} // namespace
} // namespace vantorel
