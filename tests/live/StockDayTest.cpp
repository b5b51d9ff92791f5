/*
 * Tests how one stock's day is laid out in a text grid from per-minute buy and sell snapshot files
 * in a temporary data folder: one row per minute, holding both counts and their difference. The
 * fixture writes files with put and putMinute. query turns a time into the backlog's file stems
 * and fills the grid, either after the day index has read those files or from lines read straight
 * from the files, and the parameterised suite runs each query test both ways. Other tests cover
 * late minutes, failed and rewritten files, row colours and the command-line tool's stock output.
 */
#include "live/StockDay.h"
#include "Envelope.h"
#include "live/DayIndex.h"
#include "live/StockLines.h"
#include "snapshots/DownloadPlan.h"
#include "snapshots/SnapshotFiles.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/Snapshots.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace vantorel {
namespace {

using test::waitUntil;

// A data folder, its day index, and one stock's day read from them.
class StockDayTest : public ::testing::Test {
protected:
    // An ASSERT here ends only this helper, not the test that called it, which goes on without the
    // file.
    void put(const QString& name, const QByteArray& bytes) {
        QFile f(QDir(m_dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Writes both sides of one minute of 2025-07-01, named B or S plus date and HHMM, e.g.
    // B20250701_0900.dat.
    void putMinute(const QString& hhmm, const QList<QByteArray>& buy, const QList<QByteArray>& sell) {
        put(QStringLiteral("B20250701_") + hhmm + QStringLiteral(".dat"), test::snapshotFile(buy));
        put(QStringLiteral("S20250701_") + hhmm + QStringLiteral(".dat"), test::snapshotFile(sell));
    }
    // The query at the time, once the index has read what it needs; or, as a
    // window does on a day the index has not read, from the stock's lines read
    // straight from the files.
    void query(const QTime& until, const QString& code) {
        // The stems listed at that moment of 2025-07-01; each stem names one minute's pair of
        // files.
        const QStringList stems = backlogStems(QDateTime(QDate(2025, 7, 1), until));
        if (m_straightFromFiles) {
            const StockLines lines = StockLines::read(m_dir.path(), m_day.filesToRead(stems), code);
            // Rows are cleared before every fill, so a query replaces what an earlier one showed
            // instead of adding to it.
            m_day.clearRows();
            m_day.fill(stems, lines);
            return;
        }
        bool read = false;
        // The callback only sets a flag; waitUntil spins the event loop until the index reports
        // the listed files read.
        m_index.whenRead(m_day.filesToRead(stems), &m_index, [&] { read = true; });
        ASSERT_TRUE(waitUntil([&] { return read; }));
        m_day.clearRows();
        m_day.fill(stems, code);
    }
    // Row 0 holds the headings, so only the rows after it are returned.
    QList<QStringList> rows() const {
        QList<QStringList> r;
        for (int i = 1; i < m_grid.rowCount(); ++i)
            r << m_grid.row(i);
        return r;
    }

    // Members are built in declaration order: the folder exists before the index and the day get
    // its path, and the index and grid exist before the day that keeps them.
    QTemporaryDir m_dir;
    DayIndex m_index{m_dir.path()};
    TextGrid m_grid;
    StockDay m_day{m_index, m_dir.path(), m_grid};
    // Set only by the parameterised suite; the plain fixture always reads through the index.
    bool m_straightFromFiles = false;
};

// Queries that must show the same rows from the index and straight from the files.
class StockDayQueryTest : public StockDayTest, public ::testing::WithParamInterface<bool> {
protected:
    // A true parameter means straight from the files, which the name generator shows as
    // StraightFromFiles.
    StockDayQueryTest() { m_straightFromFiles = GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(IndexAndFiles, StockDayQueryTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "StraightFromFiles" : "FromTheIndex";
                         });

TEST_P(StockDayQueryTest, FindsTheStockByItsCodeFieldAndFillsCountsAndDifference) {
    struct Case {
        const char* what;
        QList<QByteArray> buy;
        QList<QByteArray> sell;
        QStringList row;
        QString name;
    };
    // Hundreds of lines, each of twenty codes on every twentieth: enough for a sort
    // that does not keep equal codes in order to keep another line than the first.
    const auto longFile = [](int first) {
        QList<QByteArray> lines;
        for (int i = 0; i < 300; ++i) {
            // Lines where i % 20 equals first carry the stock; the others carry codes 100000 to
            // 100019. Each count is i + 1, so in longFile(7) the stock first appears at i = 7 with
            // count 8.
            const QByteArray code = i % 20 == first ? "005930" : QByteArray::number(100000 + i % 20);
            lines << "090000," + code + ",줄" + QByteArray::number(i) + "," + QByteArray::number(i + 1);
        }
        return lines;
    };
    // A hundred other counts besides the stock's, from `lowest` to 19 more,
    // which the index may keep in a few bits each (five for the small ones:
    // the numbers plus one, up to 20).
    const auto amongCounts = [](const QByteArray& count, int lowest) {
        QList<QByteArray> lines;
        for (int i = 0; i < 100; ++i)
            lines << "090000," + QByteArray::number(200000 + i) + ",작은," +
                         QByteArray::number(lowest + i % 20);
        // Index 7 puts the stock among the others rather than first or last, giving 101 lines.
        lines.insert(7, "090000,005930,삼성전자," + count);
        return lines;
    };
    // Each difference is buy minus sell, e.g. 3 − 7 = −4 and 99999 − 70050 = 29949. A sell file
    // that exists but lacks the stock gives a sell count of 0, while a stock in neither file
    // leaves the counts empty. A line with only a time and a code is skipped, but a line with a
    // fifth field is used. In the long files the first stock line is i = 7 (count 8) on the buy
    // side and i = 3 (count 4) on the sell side, and the expected name is that of the sell side's
    // line.
    const Case cases[] = {
        {"buy 5, sell 0",
         {"090000,005930,삼성전자,5"},
         {"090000,000660,하이닉스,2"},
         {QStringLiteral("09 : 00"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("5")},
         QStringLiteral("삼성전자")},
        {"buy 3, sell 7",
         {"090000,005930,삼성전자,3"},
         {"090001,005930,삼성전자,7"},
         {QStringLiteral("09 : 00"), QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("-4")},
         QStringLiteral("삼성전자")},
        // The code stands as another line's time, inside another's count and name:
        // only its own code field counts.
        {"code elsewhere in earlier lines",
         {"005930,111111,가,1", "090000,222222,005930전자,3", "090000,333333,다,10059301",
          "090000,005930,삼성전자,4"},
         {"090000,005930,삼성전자,1"},
         {QStringLiteral("09 : 00"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("3")},
         QStringLiteral("삼성전자")},
        {"first line of the code wins; short lines are passed over",
         {"090000,005930", "090000,005930,첫째,6", "090000,005930,둘째,9"},
         {"090000,005930,첫째,2,extra"},
         {QStringLiteral("09 : 00"), QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("4")},
         QStringLiteral("첫째")},
        // The name stays that of the last line matched, a minute earlier.
        {"in neither side: time only",
         {"090000,111111,가,1"},
         {"090000,222222,나,1"},
         {QStringLiteral("09 : 00"), QString(), QString(), QString()},
         QStringLiteral("첫째")},
        {"counts that are no numbers read 0",
         {"090000,005930,삼성전자,abc"},
         {"090000,005930,삼성전자, 7"},
         {QStringLiteral("09 : 00"), QStringLiteral("0"), QStringLiteral(" 7"), QStringLiteral("-7")},
         QStringLiteral("삼성전자")},
        // The index keeps plain numbers as numbers: any other writing stays.
        {"counts keep their own writing",
         {"090000,005930,삼성전자,007"},
         {"090000,005930,삼성전자,123456"},
         {QStringLiteral("09 : 00"), QStringLiteral("007"), QStringLiteral("123456"),
          QStringLiteral("-123449")},
         QStringLiteral("삼성전자")},
        {"counts past 16 bits",
         {"090000,005930,삼성전자,40000"},
         {"090000,005930,삼성전자,99999"},
         {QStringLiteral("09 : 00"), QStringLiteral("40000"), QStringLiteral("99999"),
          QStringLiteral("-59999")},
         QStringLiteral("삼성전자")},
        {"counts past a byte among small ones",
         amongCounts("300", 0),
         amongCounts("253", 0),
         {QStringLiteral("09 : 00"), QStringLiteral("300"), QStringLiteral("253"), QStringLiteral("47")},
         QStringLiteral("삼성전자")},
        {"the first counts past a byte among small ones",
         amongCounts("254", 0),
         amongCounts("255", 0),
         {QStringLiteral("09 : 00"), QStringLiteral("254"), QStringLiteral("255"), QStringLiteral("-1")},
         QStringLiteral("삼성전자")},
        {"the largest count five bits hold, and the first past it, among small ones",
         amongCounts("29", 0),
         amongCounts("30", 0),
         {QStringLiteral("09 : 00"), QStringLiteral("29"), QStringLiteral("30"), QStringLiteral("-1")},
         QStringLiteral("삼성전자")},
        // Seventeen bits each: the stock's count read from three bytes, the
        // largest kept as a number on the buy side.
        {"counts past two bytes among large ones",
         amongCounts("99999", 70000),
         amongCounts("70050", 70000),
         {QStringLiteral("09 : 00"), QStringLiteral("99999"), QStringLiteral("70050"),
          QStringLiteral("29949")},
         QStringLiteral("삼성전자")},
        {"a count in its own writing among small ones",
         amongCounts("007", 0),
         amongCounts("0", 0),
         {QStringLiteral("09 : 00"), QStringLiteral("007"), QStringLiteral("0"), QStringLiteral("7")},
         QStringLiteral("삼성전자")},
        {"first line of the code wins in a long file",
         longFile(7),
         longFile(3),
         {QStringLiteral("09 : 00"), QStringLiteral("8"), QStringLiteral("4"), QStringLiteral("4")},
         QStringLiteral("줄3")},
    };
    // One minute a case, each the last of its query.
    int minute = 0;
    for (const Case& c : cases) {
        // Writes the files for minute 09:mm. Earlier cases' files stay in the folder, so each
        // query fills every minute up to this one.
        putMinute(QStringLiteral("09%1").arg(minute, 2, 10, QLatin1Char('0')), c.buy, c.sell);
        // At mm:30 this case's minute is the last one listed, so the grid's last row is its row,
        // with no empty row after it.
        query(QTime(9, minute, 30), QStringLiteral("005930"));
        QStringList row = c.row;
        // The expected time becomes the case's own minute, e.g. the fourth case (minute 3) expects
        // 09 : 03.
        row[0] = QStringLiteral("09 : %1").arg(minute, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(m_grid.row(m_grid.rowCount() - 1), row) << c.what;
        EXPECT_EQ(m_day.name(), c.name) << c.what;
        ++minute;
    }
}

// Minutes 09:00, 09:02 and 09:03 get both files. 09:01 gets only a buy file and so no row. 09:03's
// sell file cannot be decoded, so its sell count reads 0 and its difference is 2 − 0 = 2.
TEST_P(StockDayQueryTest, OneRowPerMinuteWithBothFilesAndAWaitingRowAfterTheLast) {
    for (const char* hhmm : {"0900", "0902", "0903"})
        putMinute(QString::fromLatin1(hhmm), {"090000,005930,삼성전자,2"}, {"090000,005930,삼성전자,1"});
    put(QStringLiteral("B20250701_0901.dat"),
        test::snapshotFile({"090100,005930,삼성전자,2"}));                       // no sell file
    put(QStringLiteral("S20250701_0903.dat"), "not base64 at all \x01\x02\xff"); // does not decode

    // At 09:04:10 the rows stop at 09:03, and one empty row follows it.
    query(QTime(9, 4, 10), QStringLiteral("005930"));
    EXPECT_EQ(rows(),
              (QList<QStringList>{
                  {QStringLiteral("09 : 00"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")},
                  {QStringLiteral("09 : 02"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")},
                  {QStringLiteral("09 : 03"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("2")},
                  {QString(), QString(), QString(), QString()},
              }));
    // Only the index keeps a per-file state; the straight-from-files path is checked by its rows
    // alone.
    if (!m_straightFromFiles) {
        EXPECT_EQ(m_index.state(QStringLiteral("S20250701_0903.dat")), DayIndex::State::Failed);
    }

    // The last minute listed has its files: no waiting row; the live refresh adds it.
    query(QTime(9, 3, 10), QStringLiteral("005930"));
    EXPECT_EQ(m_grid.rowCount(), 4);
    // append adds one row for the stem. cell takes the column first and then the row, so cell(0,
    // 3) is the time of the third data row.
    m_day.append(QStringLiteral("20250701_0903"), QStringLiteral("005930"));
    EXPECT_EQ(m_grid.rowCount(), 5);
    EXPECT_EQ(m_grid.cell(0, 3), QStringLiteral("09 : 03"));

    // The next minute came before the first refresh: the queried one keeps its row.
    putMinute(QStringLiteral("0904"), {"090400,005930,삼성전자,8"}, {"090400,005930,삼성전자,1"});
    // Queried before the index has been asked for 09:04's files; those are read next and appended,
    // as the live refresh would do.
    query(QTime(9, 3, 50), QStringLiteral("005930"));
    bool read = false;
    m_index.whenRead(m_day.filesToRead({QStringLiteral("20250701_0904")}), &m_index, [&] { read = true; });
    ASSERT_TRUE(waitUntil([&] { return read; }));
    m_day.append(QStringLiteral("20250701_0904"), QStringLiteral("005930"));
    // Appending 09:04 must leave 09:03 in row 3, put 09:04 in row 4 (8 − 1 = 7) and add an empty
    // row after it.
    EXPECT_EQ(m_grid.cell(0, 3), QStringLiteral("09 : 03"));
    EXPECT_EQ(m_grid.row(4), (QStringList{QStringLiteral("09 : 04"), QStringLiteral("8"), QStringLiteral("1"),
                                          QStringLiteral("7")}));
    // QStringList(4) is four empty strings, the empty row's cells.
    EXPECT_EQ(m_grid.row(5), QStringList(4));

    // 09:01's files come late, after a fault: its row takes its place in time.
    putMinute(QStringLiteral("0901"), {"090100,005930,삼성전자,3"}, {"090100,005930,삼성전자,1"});
    read = false;
    m_index.whenRead(m_day.filesToRead({QStringLiteral("20250701_0901")}), &m_index, [&] { read = true; });
    ASSERT_TRUE(waitUntil([&] { return read; }));
    // The minute has no row before insertLate, so the insert is what adds it.
    ASSERT_FALSE(m_day.shows(QStringLiteral("20250701_0901")));
    // insertLate places the row by its time: it lands at row 2, between 09:00 and 09:02, not at
    // the end, with counts 3, 1 and 3 − 1 = 2.
    m_day.insertLate(QStringLiteral("20250701_0901"), QStringLiteral("005930"));
    EXPECT_TRUE(m_day.shows(QStringLiteral("20250701_0901")));
    QStringList times;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        times << m_grid.cell(0, r);
    EXPECT_EQ(times,
              (QStringList{QStringLiteral("09 : 00"), QStringLiteral("09 : 01"), QStringLiteral("09 : 02"),
                           QStringLiteral("09 : 03"), QStringLiteral("09 : 04"), QString()}));
    EXPECT_EQ(m_grid.row(2), (QStringList{QStringLiteral("09 : 01"), QStringLiteral("3"), QStringLiteral("1"),
                                          QStringLiteral("2")}));

    // Before the opening the day is empty: headings and one empty row.
    query(QTime(8, 30), QStringLiteral("005930"));
    EXPECT_EQ(m_grid.row(0), (QStringList{QStringLiteral("시간"), QStringLiteral("매수"),
                                          QStringLiteral("매도"), QStringLiteral("총매수")}));
    EXPECT_EQ(rows(), (QList<QStringList>{{QString(), QString(), QString(), QString()}}));
}

// A file one byte past kLongestSnapshotFile must be marked failed by both reading paths.
TEST_F(StockDayTest, AFileLongerThanAnySnapshotIsFailedWithoutBeingRead) {
    QFile huge(QDir(m_dir.path()).filePath(QStringLiteral("B20250701_0900.dat")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(kLongestSnapshotFile + 1)); // sparse: no disk, but far too long
    huge.close();
    bool read = false;
    // whenRead takes bare file names, so everything up to the last slash is cut off.
    m_index.whenRead({huge.fileName().section(QLatin1Char('/'), -1)}, &m_index, [&] { read = true; });
    ASSERT_TRUE(waitUntil([&] { return read; }));
    EXPECT_EQ(m_index.state(QStringLiteral("B20250701_0900.dat")), DayIndex::State::Failed);

    // Nor by a window reading the stock's lines straight from the files.
    const StockLines lines = StockLines::read(
        m_dir.path(), {QStringLiteral("B20250701_0900.dat"), QStringLiteral("B20250701_0901.dat")},
        QStringLiteral("005930"));
    // An oversized file is Failed, while a file that does not exist is Absent; both states use the
    // same DayIndex::State.
    EXPECT_EQ(lines.state(QStringLiteral("B20250701_0900.dat")), DayIndex::State::Failed);
    EXPECT_EQ(lines.state(QStringLiteral("B20250701_0901.dat")), DayIndex::State::Absent);
    // A failed file gives nothing in which to look up the stock.
    EXPECT_FALSE(lines.find(QStringLiteral("B20250701_0900.dat")));
}

// A second query at the same time must see the buy count change from 2 to 20, so neither path may
// keep showing the first read.
TEST_P(StockDayQueryTest, ARewrittenFileIsReadAgain) {
    putMinute(QStringLiteral("0900"), {"090000,005930,삼성전자,2"}, {"090000,005930,삼성전자,1"});
    query(QTime(9, 0), QStringLiteral("005930"));
    // cell(1, 1) is the buy column of the first data row.
    ASSERT_EQ(m_grid.cell(1, 1), QStringLiteral("2"));
    put(QStringLiteral("B20250701_0900.dat"), test::snapshotFile({"090000,005930,삼성전자,20"}));
    query(QTime(9, 0), QStringLiteral("005930"));
    EXPECT_EQ(m_grid.cell(1, 1), QStringLiteral("20"));
}

// The stock command with --json must print the same name and rows a query shows. 09:00 is 5, 0, 5
// because the sell file lacks the stock. 09:01 has no files and so no row. 09:02 is 3 − 7 = −4.
TEST_F(StockDayTest, TheCliShowsWhatAQueryShows) {
    putMinute(QStringLiteral("0900"), {"090000,005930,삼성전자,5"}, {"090000,000660,하이닉스,1"});
    putMinute(QStringLiteral("0902"), {"090000,005930,삼성전자,3"}, {"090100,005930,삼성전자,7"});
    const QStringList base{QStringLiteral("stock"), QStringLiteral("--data"), m_dir.path(),
                           QStringLiteral("--date"), QStringLiteral("20250701")};
    test::ToolRun run = test::runTool(QStringLiteral("vantorel-cli"),
                                      base + QStringList{QStringLiteral("--json"), QStringLiteral("--code"),
                                                         QStringLiteral("005930"), QStringLiteral("--until"),
                                                         QStringLiteral("09:05")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Parsing the output and compacting it again makes the comparison ignore the tool's own
    // spacing.
    EXPECT_EQ(QJsonDocument::fromJson(run.out).toJson(QJsonDocument::Compact),
              QByteArray(R"({"name":"삼성전자","rows":[["09 : 00","5","0","5"],["09 : 02","3","7","-4"]]})"));

    struct Bad {
        QStringList arguments;
        const char* message;
    };
    // Each bad argument must exit with 1 and print its message on standard error.
    const Bad bads[] = {
        {{QStringLiteral("--code"), QStringLiteral("00593")}, "--code wants six characters"},
        {{QStringLiteral("--code"), QStringLiteral("005930"), QStringLiteral("--until"),
          QStringLiteral("9:05")},
         "--until wants HH:MM"},
        {{QStringLiteral("--code"), QStringLiteral("005930"), QStringLiteral("--date"),
          QStringLiteral("2025-07-01")},
         "--date wants YYYYMMDD"},
    };
    // In the date case --date appears twice, the base's valid value and the bad one appended after
    // it, and the tool is still expected to refuse.
    for (const Bad& b : bads) {
        run = test::runTool(QStringLiteral("vantorel-cli"), base + b.arguments);
        EXPECT_EQ(run.exitCode, 1) << b.message;
        EXPECT_TRUE(run.err.contains(b.message)) << run.err.toStdString();
    }
    // Run without --date, so the missing folder is the only problem.
    run = test::runTool(QStringLiteral("vantorel-cli"), {QStringLiteral("stock"), QStringLiteral("--data"),
                                                         m_dir.path() + QStringLiteral("/none"),
                                                         QStringLiteral("--code"), QStringLiteral("005930")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("--data wants a folder that exists")) << run.err.toStdString();
}

// Each row's counts are compared with the row before. Only buy up with sell unchanged, sell up
// with buy unchanged, or both up give a colour. The first two rows stay white whatever they hold.
TEST(StockDayColours, RowsFromTheThirdOnShowHowTheCountsMoved) {
    const struct {
        const char* what;
        const char* buy;
        const char* sell;
        Rgb colour;
    } rows[] = {
        {"first row", "2", "1", kWhite},
        {"second row, buy up", "3", "1", kWhite},
        {"buy up, sell same", "4", "1", kBuyPink},
        {"sell up, buy same", "4", "2", kSellBlue},
        {"both up", "5", "3", kGrey},
        {"neither", "5", "3", kWhite},
        {"buy down, sell up", "4", "9", kWhite},
        {"not a number: 0", "x", "9", kWhite},
        {"buy up, sell down", "6", "8", kWhite},
    };
    // Four columns and one row, the heading row, so the appended rows start at row 1.
    TextGrid grid(4, 1);
    // The buy count x reads 0, a fall from 4 with sell unchanged at 9, so that row stays white;
    // the next row goes from 0 up to 6.
    for (const auto& r : rows)
        grid.appendRow(
            {QStringLiteral("t"), QString::fromLatin1(r.buy), QString::fromLatin1(r.sell), QString()});
    // rows[row − 1] pairs grid row 1 with the first case.
    for (int row = 1; row < grid.rowCount(); ++row)
        EXPECT_EQ(StockDay::rowColour(grid, row), rows[row - 1].colour) << rows[row - 1].what;
}

// A file stored after the query took its list, before the index read it: the
// minute gets no row (an empty one would never be filled) and stays for the
// late-minute path.
TEST_F(StockDayTest, AMinuteWhoseFilesAreNotReadYetGetsNoRowAndStaysForTheLatePath) {
    // This query reads 09:00 through the index before 09:01's files exist.
    putMinute(QStringLiteral("0900"), {"090000,005930,삼성전자,2"}, {"090000,005930,삼성전자,1"});
    query(QTime(9, 0, 30), QStringLiteral("005930"));
    // Stored after the query, so the index has not read these yet.
    putMinute(QStringLiteral("0901"), {"090100,005930,삼성전자,5"}, {"090100,005930,삼성전자,1"});

    // Filled at once without waiting for the index, as a refresh that races the new files would
    // do.
    const QStringList stems = backlogStems(QDateTime(QDate(2025, 7, 1), QTime(9, 1, 30)));
    m_day.clearRows();
    m_day.fill(stems, QStringLiteral("005930"));
    EXPECT_EQ(rows(), (QList<QStringList>{{QStringLiteral("09 : 00"), QStringLiteral("2"),
                                           QStringLiteral("1"), QStringLiteral("1")},
                                          {QString(), QString(), QString(), QString()}}));
    // shows reports which minutes have rows, so 09:01 is still open for insertLate.
    EXPECT_TRUE(m_day.shows(QStringLiteral("20250701_0900")));
    EXPECT_FALSE(m_day.shows(QStringLiteral("20250701_0901")));

    bool read = false;
    m_index.whenRead(m_day.filesToRead(stems), &m_index, [&] { read = true; });
    ASSERT_TRUE(waitUntil([&] { return read; }));
    // After the read, insertLate adds 09:01 ahead of the empty row, with a difference of 5 − 1 =
    // 4.
    m_day.insertLate(QStringLiteral("20250701_0901"), QStringLiteral("005930"));
    EXPECT_EQ(rows(),
              (QList<QStringList>{
                  {QStringLiteral("09 : 00"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")},
                  {QStringLiteral("09 : 01"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("4")},
                  {QString(), QString(), QString(), QString()}}));
}

} // namespace
} // namespace vantorel
