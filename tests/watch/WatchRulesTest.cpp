/*
 * Tests the JSON watch-list file and the WatchList that loads it, saves each change to it and
 * follows what others write to it. A file that cannot be taken up leaves a problem() message
 * naming the path, and from then on changes are kept in memory only while the bytes on disk stay
 * untouched. The tests cover the exact saved format, a missing file, many refused files, a folder,
 * a named pipe, two lists sharing one file, and add()'s refusals.
 */
#include "watch/WatchRules.h"
#include "watch/WatchList.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace vantorel {
namespace {

using K = WatchRule::Kind;

class WatchListFileTest : public ::testing::Test {
protected:
    QString path() const { return QDir(m_dir.path()).filePath(QStringLiteral("watchlist.json")); }
    void writeRaw(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Returns empty bytes when the file cannot be opened, so a missing file and an empty file
    // compare the same here.
    QByteArray readRaw() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

// Rule order is kept as given, including a repeated sum-up rule and both 32-bit extremes; top10
// rules are saved without a value, and a stock with no rules is saved with an empty array.
TEST_F(WatchListFileTest, RoundTripsEveryRuleInTheMembersOrderInTheDocumentedFormat) {
    const QList<WatchedStock> stocks{
        {QStringLiteral("005930"),
         {{K::Jump, 1}, {K::TopTenBuy, 0}, {K::SumUp, 2147483647}, {K::SumUp, 10}, {K::TopTenSell, 0}}},
        {QStringLiteral("00104K"), {{K::SumDown, -2147483647}}},
        {QStringLiteral("000660"), {}},
    };
    WatchListFile file(path());
    ASSERT_TRUE(file.save(stocks));
    EXPECT_EQ(
        QJsonDocument::fromJson(readRaw()).toJson(QJsonDocument::Compact),
        QByteArray(
            R"({"stocks":[{"code":"005930","rules":[{"rule":"jump","value":1},{"rule":"top10-buy"},)"
            R"({"rule":"sum-up","value":2147483647},{"rule":"sum-up","value":10},{"rule":"top10-sell"}]},)"
            R"({"code":"00104K","rules":[{"rule":"sum-down","value":-2147483647}]},)"
            R"({"code":"000660","rules":[]}]})"));
    WatchListFile again(path());
    EXPECT_EQ(again.load(), stocks);
    EXPECT_TRUE(again.problem().isEmpty());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("watchlist.json")});
}

// A missing file is no problem and is not created by loading; add() returning an empty string
// means the stock was accepted.
TEST_F(WatchListFileTest, AMissingFileIsAnEmptyListThatIsWrittenOnTheFirstChange) {
    WatchList list(path());
    EXPECT_TRUE(list.stocks().isEmpty());
    EXPECT_TRUE(list.problem().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(list.add(QStringLiteral("005930")).isEmpty());
    list.setRules(QStringLiteral("005930"), {{K::SumUp, 300}});
    EXPECT_EQ(WatchListFile(path()).load(),
              (QList<WatchedStock>{{QStringLiteral("005930"), {{K::SumUp, 300}}}}));
    // Removing the last stock writes an empty list rather than deleting the file, since load()
    // still reads it back.
    list.remove(QStringLiteral("005930"));
    EXPECT_EQ(WatchListFile(path()).load(), QList<WatchedStock>{});
}

// Files the list refuses, each with a word of the reason it gives.
struct Refused {
    const char* what;
    QByteArray bytes;
    const char* reason;
};

TEST_F(WatchListFileTest, AForeignOrDamagedFileIsRefusedClearlyAndNeverOverwritten) {
    // About 300 KiB of padding, above the 262144-byte limit that the expected reason names.
    const QByteArray tooLong = R"({"stocks":[)" + QByteArray(300 * 1024, ' ') + "]}";
    QByteArray tooMany = R"({"stocks":[)";
    // The loop runs to kMostWatchedStocks inclusive, one stock past the limit; 100000 + i keeps
    // every code at six digits and unique.
    for (int i = 0; i <= kMostWatchedStocks; ++i)
        tooMany +=
            (i ? "," : "") + QByteArray(R"({"code":")") + QByteArray::number(100000 + i) + R"(","rules":[]})";
    tooMany += "]}";
    QByteArray tooManyRules = R"({"stocks":[{"code":"005930","rules":[)";
    // Likewise one rule past kMostRulesPerStock.
    for (int i = 0; i <= kMostRulesPerStock; ++i)
        tooManyRules += QByteArray(i ? "," : "") + R"({"rule":"top10-buy"})";
    tooManyRules += "]}]}";
    // 2147483648 is one past the largest 32-bit int, so it is refused while -2147483647
    // round-trips above. An extra key is refused because saving would drop it.
    const QList<Refused> cases{
        {"not JSON", "[UserSettings]\r\nUserID=demo01\r\n", "JSON"},
        {"cut short", R"({"stocks":[{"code":"005930","rules":[)", "JSON"},
        {"empty", "", "JSON"},
        {"another program's object", R"({"windows":[]})", "stocks"},
        {"an array", R"([{"code":"005930"}])", "stocks"},
        {"an extra key would be lost", R"({"stocks":[],"sound":true})", "stocks"},
        {"an unknown rule", R"({"stocks":[{"code":"005930","rules":[{"rule":"moon"}]}]})", "moon"},
        {"a value on top10", R"({"stocks":[{"code":"005930","rules":[{"rule":"top10-buy","value":3}]}]})",
         "top10-buy"},
        {"no value", R"({"stocks":[{"code":"005930","rules":[{"rule":"sum-up"}]}]})", "sum-up"},
        {"a fraction", R"({"stocks":[{"code":"005930","rules":[{"rule":"sum-up","value":1.5}]}]})", "1.5"},
        {"a value as text", R"({"stocks":[{"code":"005930","rules":[{"rule":"sum-up","value":"9"}]}]})",
         "sum-up"},
        {"beyond 32 bits",
         R"({"stocks":[{"code":"005930","rules":[{"rule":"sum-down","value":2147483648}]}]})", "sum-down"},
        {"a jump of 0", R"({"stocks":[{"code":"005930","rules":[{"rule":"jump","value":0}]}]})", "jump"},
        {"a bad code", R"({"stocks":[{"code":"5930","rules":[]}]})", "5930"},
        {"a code with Hangul", R"({"stocks":[{"code":"삼성전자우선","rules":[]}]})", "종목코드"},
        {"a stock twice", R"({"stocks":[{"code":"005930","rules":[]},{"code":"005930","rules":[]}]})",
         "005930"},
        {"too long", tooLong, "262144바이트보다 깁니다"},
        {"too many stocks", tooMany, "200"},
        {"too many rules", tooManyRules, "20"},
    };
    // Each case builds a fresh list. The list stays empty, and an add still succeeds in memory,
    // yet the bytes on disk must be exactly as written and the problem must stay set.
    for (const Refused& c : cases) {
        writeRaw(c.bytes);
        WatchList list(path());
        EXPECT_TRUE(list.stocks().isEmpty()) << c.what;
        EXPECT_TRUE(list.problem().contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << list.problem().toStdString();
        EXPECT_TRUE(list.problem().contains(path())) << c.what;
        // The member may still watch stocks for this run; the file stays as it was.
        EXPECT_TRUE(list.add(QStringLiteral("000660")).isEmpty()) << c.what;
        EXPECT_EQ(list.stocks().size(), 1) << c.what;
        EXPECT_EQ(readRaw(), c.bytes) << c.what;
        EXPECT_FALSE(list.problem().isEmpty()) << c.what;
    }
}

TEST_F(WatchListFileTest, AnUnreadableFileIsNeverOverwritten) {
    // A folder where the file should be: it exists, and cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(path()));
    WatchList list(path());
    EXPECT_FALSE(list.problem().isEmpty());
    EXPECT_TRUE(list.add(QStringLiteral("005930")).isEmpty());
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

#ifdef Q_OS_UNIX
// A named pipe is never opened: that would wait for a writer, at sign-in.
TEST_F(WatchListFileTest, ANamedPipeIsRefusedWithoutWaitingOnIt) {
    // Building the list must return at all: opening a FIFO for reading would block until a writer
    // appeared.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    WatchList list(path());
    EXPECT_TRUE(list.problem().contains(QStringLiteral("일반 파일이 아닙니다")))
        << list.problem().toStdString();
    EXPECT_TRUE(list.add(QStringLiteral("005930")).isEmpty());
    EXPECT_FALSE(QFileInfo(path()).isFile());
}
#endif

// The live and the replay window each have a list on the one file: what one
// writes, the other reads, and neither writes back what it did not see.
TEST_F(WatchListFileTest, TwoListsOnOneFileFollowEachOther) {
    WatchList live(path());
    WatchList replay(path());
    QSignalSpy changed(&replay, &WatchList::stocksChanged);
    ASSERT_TRUE(live.add(QStringLiteral("005930")).isEmpty());
    // The replay list takes up the live list's write through the event loop, which waitUntil keeps
    // running; one stocksChanged signal is expected for it.
    ASSERT_TRUE(test::waitUntil([&] { return replay.indexOf(QStringLiteral("005930")) == 0; }));
    EXPECT_EQ(changed.size(), 1);
    replay.setRules(QStringLiteral("005930"), {{K::Jump, 40}});
    ASSERT_TRUE(test::waitUntil([&] { return live.stocks() == replay.stocks(); }));
    ASSERT_TRUE(live.add(QStringLiteral("000660")).isEmpty());
    EXPECT_EQ(WatchListFile(path()).load(), (QList<WatchedStock>{{QStringLiteral("005930"), {{K::Jump, 40}}},
                                                                 {QStringLiteral("000660"), {}}}));
    // A foreign file written meanwhile is not taken up, and not written over.
    test::spin(100);
    writeRaw("not a watch list");
    test::spin(200);
    EXPECT_EQ(live.stocks().size(), 2);
    EXPECT_EQ(readRaw(), QByteArray("not a watch list"));
    // Nor by the next change in either window: that is kept for the run only, and said so.
    ASSERT_TRUE(live.add(QStringLiteral("035420")).isEmpty());
    replay.remove(QStringLiteral("005930"));
    // Live has three stocks even though replay removed 005930, so the two lists no longer follow
    // each other once the file is foreign.
    EXPECT_EQ(live.stocks().size(), 3);
    EXPECT_EQ(readRaw(), QByteArray("not a watch list"));
    EXPECT_FALSE(live.problem().isEmpty());
    EXPECT_FALSE(replay.problem().isEmpty());
}

// The repeat, the two-digit code and the code with "!" are all refused without emitting
// stocksChanged, so only the first add counts.
TEST_F(WatchListFileTest, AddingRefusesBadAndRepeatedCodes) {
    WatchList list(path());
    QSignalSpy changed(&list, &WatchList::stocksChanged);
    EXPECT_TRUE(list.add(QStringLiteral("005930")).isEmpty());
    EXPECT_FALSE(list.add(QStringLiteral("005930")).isEmpty());
    EXPECT_FALSE(list.add(QStringLiteral("59")).isEmpty());
    EXPECT_FALSE(list.add(QStringLiteral("00593!")).isEmpty());
    EXPECT_EQ(changed.size(), 1);
    // Fills the list to kMostWatchedStocks; the next add is refused with a reason containing 200.
    for (int i = 1; i < kMostWatchedStocks; ++i)
        ASSERT_TRUE(list.add(QString::number(100000 + i)).isEmpty());
    EXPECT_TRUE(list.add(QStringLiteral("999999")).contains(QStringLiteral("200")));
}

} // namespace
} // namespace vantorel
