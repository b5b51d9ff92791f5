/*
 * Tests the snapshot data server process and the CLI's fetch, decode, grid and compare commands.
 * Fetch drives the program's TransferEngine against a server port and keeps one TransferReply per
 * handled reply, in order. Tests therefore wait until the count matches and then index the
 * replies. Synthetic servers are pinned with --now so that which minutes exist is fixed.
 * ScriptedServer tests read the raw requests, where each request is 262 bytes, and write frames by
 * hand to cut replies, refuse files or answer with the wrong file.
 */
#include "DataServerProcess.h"
#include "snapshots/Frames.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferEngine.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/ScriptedServer.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace vantorel {
namespace {

using dataserver::DataServerProcess;
using test::runTool;
using test::waitUntil;
using Outcome = TransferReply::Outcome;

// At 10:05:30 the 10:05 minute is the newest one published, and 10:06 is still to come.
const QString kNow = QStringLiteral("2025-07-01T10:05:30");

// Fetches names through an engine, as the program does, and keeps the outcomes.
struct Fetch {
    // The signals are connected before start() so that no reply or notice is missed.
    Fetch(quint16 port, const QString& folder)
        : engine(QStringLiteral("127.0.0.1"), port, folder) {
        // Replies are appended in the order the engine emits them, which the tests take to match
        // the order of requests.
        QObject::connect(&engine, &TransferEngine::replyHandled,
                         [this](const TransferReply& r) { replies.push_back(r); });
        QObject::connect(&engine, &TransferEngine::notice, [this](const QString& t) { notices << t; });
        engine.start();
    }
    void request(const QStringList& names) {
        for (const QString& n : names)
            engine.request(n);
    }
    TransferEngine engine;
    std::vector<TransferReply> replies;
    QStringList notices;
};

// EXPECT rather than ASSERT lets a failed decode still return what was decoded, and the message
// shows those lines.
QStringList decoded(const QString& path) {
    TextLines lines;
    EXPECT_TRUE(decodeSnapshot(path, lines)) << lines.toStringList().join(u'\n').toStdString();
    return lines.toStringList();
}

TEST(DataServer, ServesARealisticSyntheticDay) {
    DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"),
                              QStringLiteral("300"), QStringLiteral("--now"), kNow});
    QTemporaryDir dir;
    Fetch fetch(server.port(), dir.path());
    // 0900 and 1005 lie within the published day. 1006 is still to come, 0859 is before the
    // opening minute, and notes.txt is not a snapshot name, so the last three get ServerError.
    fetch.request({QStringLiteral("B20250701_0900.dat"), QStringLiteral("B20250701_1005.dat"),
                   QStringLiteral("S20250701_1005.dat"), QStringLiteral("B20250701_1006.dat"),
                   QStringLiteral("B20250701_0859.dat"), QStringLiteral("notes.txt")});
    ASSERT_TRUE(waitUntil([&] { return fetch.replies.size() == 6; }));
    const Outcome expected[] = {Outcome::Stored,      Outcome::Stored,      Outcome::Stored,
                                Outcome::ServerError, Outcome::ServerError, Outcome::ServerError};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(fetch.replies[i].outcome, expected[i]) << i;

    // The envelope: base64 in lines of 76 characters.
    QFile raw(QDir(dir.path()).filePath(QStringLiteral("B20250701_1005.dat")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QList<QByteArray> envelopeLines = raw.readAll().split('\n');
    // Lines end in CRLF, so after splitting on '\n' the first line holds 76 base64 characters plus
    // the CR.
    EXPECT_EQ(envelopeLines.first().size(), 77); // 76 and the CR

    // Swapping 1005 for 0900 in the path gives the earlier snapshot, which was stored in the same
    // folder.
    const QStringList early = decoded(raw.fileName().replace(QStringLiteral("1005"), QStringLiteral("0900")));
    const QStringList late = decoded(raw.fileName());
    EXPECT_EQ(early[0], QStringLiteral("Time,Stock Code,Stock Name,Occurrences"));
    EXPECT_EQ(late[0], QStringLiteral("Time,Stock Code,Stock Name,Occurrences"));
    // Stocks come as their first signals do: some at the opening, more later.
    ASSERT_GT(early.size(), 1);
    ASSERT_GT(late.size(), early.size());
    // With 300 stocks a snapshot holds at most 300 lines plus the header.
    ASSERT_LE(late.size(), 301);
    // A line holds a six-digit time, a six-digit stock code, a Hangul name and a count of
    // occurrences.
    static const QRegularExpression line(QStringLiteral("^(\\d{6}),(\\d{6}),(\\p{Hangul}+),(\\d+)$"));
    QHash<QString, int> lateCounts;
    QString previousCode;
    for (int i = 1; i < late.size(); ++i) {
        const auto b = line.match(late[i]);
        ASSERT_TRUE(b.hasMatch()) << late[i].toStdString();
        // Codes rise strictly, so lines are sorted by code and no stock appears twice.
        EXPECT_GT(b.captured(2), previousCode) << "lines by code";
        previousCode = b.captured(2);
        lateCounts.insert(b.captured(2), b.captured(4).toInt());
        EXPECT_GE(b.captured(4).toInt(), 1);
        // No time is later than the last second of the 10:05 minute, 10:05:59, or earlier than the
        // opening at 09:00:00.
        EXPECT_LE(b.captured(1), QStringLiteral("100559"));
        EXPECT_GE(b.captured(1), QStringLiteral("090000"));
    }
    for (int i = 1; i < early.size(); ++i) {
        const auto a = line.match(early[i]);
        ASSERT_TRUE(a.hasMatch()) << early[i].toStdString();
        // In the opening snapshot every count is 1 and every time falls within 09:00.
        EXPECT_EQ(a.captured(4).toInt(), 1) << "counts start at 1: " << a.captured(2).toStdString();
        EXPECT_LE(a.captured(1), QStringLiteral("090059"));
        // A stock listed at 09:00 is still listed at 10:05, and its count there is at least as
        // large.
        ASSERT_TRUE(lateCounts.contains(a.captured(2))) << "listed for good: " << a.captured(2).toStdString();
        EXPECT_LE(a.captured(4).toInt(), lateCounts[a.captured(2)])
            << "counts never fall: " << a.captured(2).toStdString();
    }
    // Buy and sell are different snapshots.
    EXPECT_NE(decoded(QDir(dir.path()).filePath(QStringLiteral("S20250701_1005.dat"))), late);
}

TEST(DataServer, ServesTheFullShapeOnRequestAndRefusesAnUnknownOne) {
    DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--shape"),
                              QStringLiteral("full"), QStringLiteral("--stocks"), QStringLiteral("300"),
                              QStringLiteral("--now"), kNow});
    QTemporaryDir dir;
    Fetch fetch(server.port(), dir.path());
    fetch.request({QStringLiteral("S20250701_0900.dat")});
    ASSERT_TRUE(waitUntil([&] { return fetch.replies.size() == 1; }));
    // The full shape lists all 300 stocks from the first minute, giving 301 lines with the header.
    EXPECT_EQ(decoded(QDir(dir.path()).filePath(QStringLiteral("S20250701_0900.dat"))).size(), 301);
    // An unknown shape stops the server process from starting, and DataServerProcess reports this
    // by throwing.
    EXPECT_THROW(
        DataServerProcess({QStringLiteral("--synthetic"), QStringLiteral("--shape"), QStringLiteral("busy")}),
        std::runtime_error);
}

TEST(DataServer, IsDeterministicFromItsSeed) {
    const auto fetchOne = [](const QString& seed) {
        DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"),
                                  QStringLiteral("50"), QStringLiteral("--seed"), seed,
                                  QStringLiteral("--now"), kNow});
        QTemporaryDir dir;
        Fetch fetch(server.port(), dir.path());
        fetch.request({QStringLiteral("S20250701_0930.dat")});
        EXPECT_TRUE(waitUntil([&] { return fetch.replies.size() == 1; }));
        QFile f(QDir(dir.path()).filePath(QStringLiteral("S20250701_0930.dat")));
        // A missing file gives empty bytes, which the first call's EXPECT_FALSE catches.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray first = fetchOne(QStringLiteral("7"));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(fetchOne(QStringLiteral("7")), first);
    EXPECT_NE(fetchOne(QStringLiteral("8")), first);
}

TEST(DataServer, ServesAFolderToManyClientsAtOnce) {
    QTemporaryDir root;
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        // The names run from B20250701_0900.dat to B20250701_0909.dat. Each file has its own
        // length, 20000 + i, and its own fill byte, so a stored file's size shows which file
        // arrived.
        names << QStringLiteral("B20250701_09%1.dat").arg(i, 2, 10, QLatin1Char('0'));
        QFile f(QDir(root.path()).filePath(names.last()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000 + i, char('a' + i)));
    }
    DataServerProcess server({QStringLiteral("--root"), root.path()});
    QTemporaryDir dirs[4];
    std::vector<std::unique_ptr<Fetch>> clients;
    for (auto& d : dirs) {
        clients.push_back(std::make_unique<Fetch>(server.port(), d.path()));
        // Each of the four clients asks for all ten files and then for a name outside the root,
        // which must come back as ServerError while the others succeed.
        clients.back()->request(names + QStringList{QStringLiteral("../outside.dat")});
    }
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](const auto& c) { return c->replies.size() == 11; });
    }));
    for (size_t c = 0; c < clients.size(); ++c) {
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(clients[c]->replies[i].outcome, Outcome::Stored);
            EXPECT_EQ(QFileInfo(QDir(dirs[c].path()).filePath(names[i])).size(), 20000 + i);
        }
        EXPECT_EQ(clients[c]->replies[10].outcome, Outcome::ServerError);
    }
}

TEST(DataServer, PublishesEachMinuteItsLagLate) {
    // Its clock stands 5 s behind 10:06:03.
    DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"), QStringLiteral("20"),
                              QStringLiteral("--now"), QStringLiteral("2025-07-01T10:06:03"),
                              QStringLiteral("--lag"), QStringLiteral("5")});
    QTemporaryDir dir;
    Fetch fetch(server.port(), dir.path());
    // The lag puts the server's time at 10:05:58, so 10:05 is stored and 10:06 is not yet
    // published.
    fetch.request({QStringLiteral("B20250701_1005.dat"), QStringLiteral("B20250701_1006.dat")});
    ASSERT_TRUE(waitUntil([&] { return fetch.replies.size() == 2; }));
    EXPECT_EQ(fetch.replies[0].outcome, Outcome::Stored);
    EXPECT_EQ(fetch.replies[1].outcome, Outcome::ServerError);
}

TEST(DataServer, MisbehavesOnRequest) {
    struct Case {
        const char* fault;
        std::vector<Outcome> outcomes;
        bool stored;
    };
    // A bad header is reported as UnknownHeader, and the file is still stored after it. A cut
    // connection or a stall fails. A bad length is refused before anything is written.
    const Case cases[] = {
        {"bad-header", {Outcome::UnknownHeader, Outcome::Stored}, true},
        {"cut", {Outcome::Failed}, false},
        {"stall", {Outcome::Failed}, false},
        {"bad-length", {Outcome::Refused}, false},
    };
    for (const Case& c : cases) {
        DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"),
                                  QStringLiteral("200"), QStringLiteral("--now"), kNow,
                                  QStringLiteral("--fault"), QString::fromLatin1(c.fault)});
        QTemporaryDir dir;
        Fetch fetch(server.port(), dir.path());
        // The short stall limit lets the stall case fail after 300 ms instead of waiting for the
        // default.
        fetch.engine.setStallTimeout(300);
        fetch.request({QStringLiteral("B20250701_0900.dat")});
        ASSERT_TRUE(waitUntil([&] { return fetch.replies.size() == c.outcomes.size(); })) << c.fault;
        for (size_t i = 0; i < c.outcomes.size(); ++i)
            EXPECT_EQ(fetch.replies[i].outcome, c.outcomes[i]) << c.fault << " " << i;
        EXPECT_EQ(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("B20250701_0900.dat"))), c.stored)
            << c.fault;
        // Besides the named file, the folder must hold nothing, so no partial or temporary file is
        // left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), c.stored ? 1 : 0) << c.fault;
    }
}

TEST(Cli, FetchesAndDecodesThroughTheProgramsCode) {
    // Every stock on both sides.
    DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--shape"),
                              QStringLiteral("full"), QStringLiteral("--stocks"), QStringLiteral("20"),
                              QStringLiteral("--now"), kNow});
    QTemporaryDir dir;
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.port());

    auto run = runTool(QStringLiteral("vantorel-cli"),
                       {QStringLiteral("fetch"), QStringLiteral("--json"), QStringLiteral("--server"),
                        address, QStringLiteral("--out"), dir.path(), QStringLiteral("B20250701_0901.dat"),
                        QStringLiteral("S20250701_0901.dat")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // With --json, fetch prints one object per name, holding the name, the outcome and the byte
    // count.
    const QJsonArray replies = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(replies.size(), 2) << run.out.toStdString();
    EXPECT_EQ(replies[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("B20250701_0901.dat"));
    EXPECT_EQ(replies[0].toObject()[QStringLiteral("outcome")].toString(), QStringLiteral("stored"));
    EXPECT_GT(replies[0].toObject()[QStringLiteral("bytes")].toInt(), 0);

    // A minute still to come is not stored: exit 1, and the line says so.
    run = runTool(QStringLiteral("vantorel-cli"),
                  {QStringLiteral("fetch"), QStringLiteral("--server"), address, QStringLiteral("--out"),
                   dir.path(), QStringLiteral("B20250701_1100.dat")});
    EXPECT_EQ(run.exitCode, 1);
    // Without --json, each name gets a stdout line of outcome, name and bytes. The reason a file
    // was not stored goes to stderr.
    EXPECT_EQ(run.out, QByteArray("error B20250701_1100.dat 0\n"));
    EXPECT_TRUE(run.err.contains("not stored: B20250701_1100.dat (error)")) << run.err.toStdString();

    const QString file = QDir(dir.path()).filePath(QStringLiteral("B20250701_0901.dat"));
    run = runTool(QStringLiteral("vantorel-cli"), {QStringLiteral("decode"), QStringLiteral("--json"), file});
    EXPECT_EQ(run.exitCode, 0);
    const QJsonObject doc = QJsonDocument::fromJson(run.out).object();
    EXPECT_TRUE(doc[QStringLiteral("ok")].toBool());
    TextLines lines;
    ASSERT_TRUE(decodeSnapshot(file, lines));
    // The decode command's lines must be exactly the lines decodeSnapshot gives in this process.
    EXPECT_EQ(doc[QStringLiteral("lines")].toVariant().toStringList(), lines.toStringList());

    run = runTool(QStringLiteral("vantorel-cli"),
                  {QStringLiteral("decode"), file + QStringLiteral(".missing")});
    EXPECT_EQ(run.exitCode, 1);
    // A missing file makes decode exit with 1 and print the load-error message on stdout.
    EXPECT_TRUE(QString::fromUtf8(run.out).startsWith(QStringLiteral("파일 로드 중 오류 발생: ")));

    // The grid a load gives, and the result table of two loads.
    run = runTool(QStringLiteral("vantorel-cli"), {QStringLiteral("grid"), QStringLiteral("--json"), file});
    EXPECT_EQ(run.exitCode, 0);
    const QJsonArray grid = QJsonDocument::fromJson(run.out).object()[QStringLiteral("rows")].toArray();
    // The grid has the header row plus one row for each of the 20 stocks.
    ASSERT_EQ(grid.size(), 21);
    EXPECT_EQ(grid[0].toVariant().toStringList(),
              (QStringList{QStringLiteral("Time"), QStringLiteral("Stock Code"), QStringLiteral("Stock Name"),
                           QStringLiteral("Occurrences")}));
    // The time cell in the grid is 4 characters long, whereas the decoded snapshot line carries
    // six digits.
    EXPECT_EQ(grid[1].toArray()[0].toString().size(), 4);

    const QString sell = QDir(dir.path()).filePath(QStringLiteral("S20250701_0901.dat"));
    run = runTool(QStringLiteral("vantorel-cli"),
                  {QStringLiteral("compare"), QStringLiteral("--json"), file, sell});
    EXPECT_EQ(run.exitCode, 0);
    const QJsonArray table = QJsonDocument::fromJson(run.out).object()[QStringLiteral("rows")].toArray();
    ASSERT_EQ(table.size(), 21); // the same 20 stocks on both sides
    EXPECT_EQ(table[0].toVariant().toStringList(),
              (QStringList{QStringLiteral("종목코드"), QStringLiteral("종목명"), QStringLiteral("총매수"),
                           QStringLiteral("총매도"), QStringLiteral("매수합")}));
    // Rows from the first data row down are in non-increasing order of their fifth column.
    for (int r = 2; r < table.size(); ++r)
        EXPECT_GE(table[r - 1].toArray()[4].toString().toInt(), table[r].toArray()[4].toString().toInt());
}

// The server announces a length no file can have for one file and gives up the
// connection: what was asked behind that file is asked again without it.
TEST(Cli, FetchStoresEveryNameTheServerCanSendAndNamesTheOneItCannot) {
    // Only B20250701_0902.dat gets the bad-length fault. Its announced 104857600 bytes fall
    // outside the limit of 67108864, so the client drops the connection and asks again for the
    // names still waiting.
    DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"), QStringLiteral("20"),
                              QStringLiteral("--now"), kNow, QStringLiteral("--fault"),
                              QStringLiteral("bad-length"), QStringLiteral("--fault-file"),
                              QStringLiteral("B20250701_0902.dat")});
    QTemporaryDir dir;
    const auto run = runTool(QStringLiteral("vantorel-cli"),
                             {QStringLiteral("fetch"), QStringLiteral("--server"),
                              QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("--out"),
                              dir.path(), QStringLiteral("B20250701_0902.dat"),
                              QStringLiteral("S20250701_0902.dat"), QStringLiteral("B20250701_0903.dat")});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // entryList sorts by name, so S0902 comes after B0903 here, whatever the order of arrival.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("B20250701_0903.dat"), QStringLiteral("S20250701_0902.dat")}));
    // Exactly one name is reported as not stored, with the announced length and the allowed range.
    EXPECT_EQ(run.err.count("not stored: "), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(
        "not stored: B20250701_0902.dat (refused: length 104857600 bytes, outside 0 to 67108864)\n"))
        << run.err.toStdString();
}

// A reply cut off with its connection does not count, and what was stored
// counts once, however often it was asked for.
TEST(Cli, FetchSucceedsOnlyWhenEveryNameWasStoredAndNamesTheOthers) {
    test::ScriptedServer server;
    QTemporaryDir dir;
    QProcess fetch;
    fetch.start(test::toolPath(QStringLiteral("vantorel-cli")),
                {QStringLiteral("fetch"), QStringLiteral("--server"),
                 QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("--out"), dir.path(),
                 QStringLiteral("A.dat"), QStringLiteral("B.dat"), QStringLiteral("A.dat")});
    const auto requestAt = [&](int i) {
        // Each request is 262 bytes, with the name in a 256-byte field at offset 6. Request 1's
        // name therefore starts at byte 268.
        return frames::nameFromField(QByteArrayView(server.received()).sliced(i * 262 + 6, 256));
    };
    // Three names are given but only two requests arrive, since the second A.dat is not asked for
    // again.
    ASSERT_TRUE(waitUntil([&] { return server.received().size() == 2 * 262; }));
    EXPECT_EQ(requestAt(0), QStringLiteral("A.dat"));
    EXPECT_EQ(requestAt(1), QStringLiteral("B.dat"));
    // A.dat comes whole. B.dat announces 100 bytes but brings only 2, so it is still incomplete
    // when the connection drops.
    server.send(test::fileFrame(test::nameBytes("A.dat"), "a") +
                test::fileFrameWithLength(test::nameBytes("B.dat"), 100, "bb"));
    // The spin lets the client store A.dat before its connection is dropped.
    test::spin(100);
    server.dropClient();

    // Back: B alone is asked for again, and the server has none.
    ASSERT_TRUE(waitUntil([&] { return server.connections() == 2 && server.received().size() == 3 * 262; }));
    // After a further 50 ms there are still only three requests, so A.dat, once stored, is never
    // asked for again.
    test::spin(50);
    ASSERT_EQ(server.received().size(), 3 * 262);
    EXPECT_EQ(requestAt(2), QStringLiteral("B.dat"));
    server.send(test::erroFrame());
    ASSERT_TRUE(waitUntil([&] { return fetch.state() == QProcess::NotRunning; }));
    EXPECT_EQ(fetch.exitCode(), 1);
    const QByteArray err = fetch.readAllStandardError();
    EXPECT_TRUE(err.contains("not stored: B.dat (error)")) << err.toStdString();
    // A.dat counts as stored once, even though it was named twice and was never reported in
    // stderr.
    EXPECT_FALSE(err.contains("A.dat")) << err.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("A.dat"))));
}

// A file whose reply is cut off mid-file and which the server then has no
// more is named with the reason it was not stored, whichever place it holds
// among the names and on the line: never "stored".
TEST(Cli, AFileCutOffAndThenRefusedIsNamedWithItsReason) {
    struct Case {
        QStringList names;
        QStringList stored;
    };
    const QString buy = QStringLiteral("B20250101_0911.dat");
    const QString sell = QStringLiteral("S20250101_0911.dat");
    // The buy file is cut off whether it comes alone, first or second. Only the sell file, which
    // comes whole after the reconnect, may be stored.
    for (const Case& c : {Case{{buy}, {}}, Case{{buy, sell}, {sell}}, Case{{sell, buy}, {sell}}}) {
        SCOPED_TRACE(c.names.join(u' ').toStdString());
        test::ScriptedServer server;
        // The first connection sends the first reply's beginning and nothing
        // more; then the sell file comes whole and the buy file is no more.
        int asked = 0;
        // On the first connection only the first request gets an answer, a frame announcing 100
        // bytes that carries only 40, and later requests get nothing. After the reconnect the sell
        // file comes whole and any other name gets an error frame.
        server.answerEach([&](const QString& name) {
            if (server.connections() == 1)
                return ++asked == 1 ? test::fileFrameWithLength(test::nameBytes(name.toUtf8()), 100,
                                                                QByteArray(40, 'x'))
                                    : QByteArray();
            return name == sell ? test::fileFrame(test::nameBytes(name.toUtf8()), "abc") : test::erroFrame();
        });
        QTemporaryDir dir;
        QProcess fetch;
        fetch.start(test::toolPath(QStringLiteral("vantorel-cli")),
                    QStringList{QStringLiteral("fetch"), QStringLiteral("--server"),
                                QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("--out"),
                                dir.path()} +
                        c.names);
        // The test waits until at least one full request has arrived before dropping the client.
        ASSERT_TRUE(waitUntil([&] { return server.connections() >= 1 && server.received().size() >= 262; }));
        test::spin(100);
        server.dropClient();
        // The long wait covers the client's reconnect and the second round of requests.
        ASSERT_TRUE(waitUntil([&] { return fetch.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(fetch.exitCode(), 1);
        const QByteArray err = fetch.readAllStandardError();
        // The cut-off buy file is reported with the error that followed the reconnect, never as
        // stored, and it is the only name reported.
        EXPECT_TRUE(err.contains("not stored: B20250101_0911.dat (error)\n")) << err.toStdString();
        EXPECT_EQ(err.count("not stored: "), 1) << err.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), c.stored);
    }
}

// The reply to a request that stores another file (a stream out of step, as
// after a reply cut off and its end sent later) does not make the name asked
// for stored, and the line says what came instead.
TEST(Cli, ANameAnsweredWithAnotherFileIsNotStored) {
    test::ScriptedServer server;
    const QString first = QStringLiteral("B20250101_0911.dat");
    const QString other = QStringLiteral("S20250101_0911.dat");
    // The first name gets its own file. Any other name is answered with S20250101_0911.dat, a file
    // different from the one asked for.
    server.answerEach([&](const QString& name) {
        return name == first ? test::fileFrame(test::nameBytes(first.toUtf8()), "ab")
                             : test::fileFrame(test::nameBytes(other.toUtf8()), "abc");
    });
    QTemporaryDir dir;
    QProcess fetch;
    fetch.start(test::toolPath(QStringLiteral("vantorel-cli")),
                {QStringLiteral("fetch"), QStringLiteral("--server"),
                 QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("--out"), dir.path(),
                 first, QStringLiteral("B20250101_0912.dat")});
    ASSERT_TRUE(waitUntil([&] { return fetch.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(fetch.exitCode(), 1);
    const QByteArray err = fetch.readAllStandardError();
    // The second name is not counted as stored, and the line names the file that came instead.
    EXPECT_TRUE(err.contains("not stored: B20250101_0912.dat (answered with S20250101_0911.dat)\n"))
        << err.toStdString();
    // Only the mismatched name is reported, and the first name counts as stored.
    EXPECT_EQ(err.count("not stored: "), 1) << err.toStdString();
}

} // namespace
} // namespace vantorel
