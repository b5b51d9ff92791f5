/*
 * Tests the view of one stock over several days. It colours a minute's buy-minus-sell balance
 * against a scale, picks that scale from the days shown, describes a minute as text, reads the
 * last kept days from a day archive, and checks the days command's JSON, text and PNG output.
 * StockDaySeries holds one day's per-minute buy and sell counts, with kNoFile marking a minute
 * whose file is missing. The archive fixture writes six days through DayArchiveWriter for
 * readStockDays and the command-line tool to read back.
 */
#include "live/StockDays.h"

#include "live/HeatMapPicture.h"
#include "support/KeptDays.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace vantorel {
namespace {

// Positive balances tend to kRed and negative ones to kPureBlue, and anything at or past the scale
// takes the full colour. A scale of 0 with a balance of 1, and 2^40 on a scale of 1, also give
// full red. For 50 of 100, the other two channels are expected at 128, i.e. 255 × (1 − 0.5) =
// 127.5 rounded.
TEST(HeatColour, WhiteAtNothingDeepeningToTheProgramsRedAndBlueAtTheScale) {
    const struct {
        qint64 balance;
        qint64 scale;
        Rgb colour;
    } cases[] = {
        {0, 100, kWhite},           {100, 100, kRed},           {-100, 100, kPureBlue},      {250, 100, kRed},
        {-250, 100, kPureBlue},     {50, 100, {255, 128, 128}}, {-50, 100, {128, 128, 255}}, {1, 0, kRed},
        {qint64(1) << 40, 1, kRed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(heatColour(c.balance, c.scale), c.colour) << c.balance << " of " << c.scale;
}

// The square root lifts a small balance well off white and leaves the ends
// where the linear scale has them.
TEST(HeatColour, TheSquareRootScaleLiftsSmallBalances) {
    // Linear: 1 of 100 leaves 255 × 0.99 = 252.45, shown as 252. Square root: √0.01 = 0.1 leaves
    // 255 × 0.9 = 229.5, shown as 230. For 25 of 100, √0.25 = 0.5 gives 128, where the linear
    // scale gives 191.
    const struct {
        qint64 balance;
        Rgb linear;
        Rgb squareRoot;
    } cases[] = {
        {0, kWhite, kWhite},
        {1, {255, 252, 252}, {255, 230, 230}},
        {-1, {252, 252, 255}, {230, 230, 255}},
        {25, {255, 191, 191}, {255, 128, 128}},
        {100, kRed, kRed},
        {-400, kPureBlue, kPureBlue},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(heatColour(c.balance, 100, ColourScale::Linear), c.linear) << c.balance;
        EXPECT_EQ(heatColour(c.balance, 100, ColourScale::SquareRoot), c.squareRoot) << c.balance;
    }
}

// Gives the listed minutes, from index 0 on, the given buy and sell counts; every later minute
// holds kNoFile on both sides.
StockDaySeries seriesOf(std::initializer_list<std::pair<qint32, qint32>> minutes) {
    StockDaySeries series;
    series.buy.fill(StockDaySeries::kNoFile);
    series.sell.fill(StockDaySeries::kNoFile);
    int m = 0;
    for (const auto& [buy, sell] : minutes) {
        series.buy[m] = buy;
        series.sell[m++] = sell;
    }
    return series;
}

// The expected scales fit the largest balance magnitude rounded up to 1, 2 or 5 times a power of
// ten: 3 → 5, 7 → 10, 150 → 200, 2001 → 5000, while 2000 stays. No balance at all gives 1.
TEST(HeatScale, TheLargestBalanceOfMinutesWithBothFilesRoundedUpPlainly) {
    constexpr qint32 none = StockDaySeries::kNoFile;
    const struct {
        StockDays days;
        qint64 scale;
    } cases[] = {
        {{}, 1},
        {{seriesOf({{0, 0}})}, 1},
        {{seriesOf({{3, 0}})}, 5},
        {{seriesOf({{0, 7}})}, 10},
        {{seriesOf({{150, 0}}), seriesOf({{0, 90}})}, 200},
        {{seriesOf({{2000, 0}})}, 2000},
        {{seriesOf({{2001, 0}})}, 5000},
        // A minute whose other side's file is missing has no balance.
        {{seriesOf({{900000, none}, {none, 800000}, {40, 0}})}, 50},
        // The largest counts either way.
        {{seriesOf({{qint32(2147483647), 0}, {0, qint32(2147483647)}})}, 5000000000},
    };
    // In the last case, 2147483647 − 0 rounds up to 5000000000, which lies past the 32-bit range,
    // so the scale is a 64-bit value.
    for (const auto& c : cases)
        EXPECT_EQ(heatScale(c.days, c.days.size()), c.scale);
    // Only the days shown count.
    EXPECT_EQ(heatScale({seriesOf({{3, 0}}), seriesOf({{700, 0}})}, 1), 5);
}

// Minute index 0 is 09:00, so index 380 is 09:00 + 380 minutes = 15:20. Counts are written with
// thousands separators, and the difference is 1,234 − 56 = 1,178.
TEST(DescribeMinute, TellsTheDayTheMinuteAndBothCountsOrTheFileMissing) {
    StockDaySeries series = seriesOf({{1234, 56}, {7, StockDaySeries::kNoFile}});
    series.date = QDate(2026, 12, 11);
    series.buy[380] = 0;
    series.sell[380] = 3;
    EXPECT_EQ(describeMinute(series, 0),
              QStringLiteral("2026-12-11 09:00\n총매수 1,234\n총매도 56\n차이 1,178"));
    // A missing sell file replaces the sell count and the difference with the missing-file text.
    EXPECT_EQ(describeMinute(series, 1), QStringLiteral("2026-12-11 09:01\n총매수 7\n총매도 파일 없음"));
    EXPECT_EQ(describeMinute(series, 380), QStringLiteral("2026-12-11 15:20\n총매수 0\n총매도 3\n차이 -3"));
    // Minute 1 lacks its sell file and minute 2 lacks both files; either one shows grey.
    EXPECT_EQ(heatColour(series, 1, 10), kGrey);
    EXPECT_EQ(heatColour(series, 2, 10), kGrey);

    // The exam day opened at 10:00: the hour before has no files and none missing;
    // a file the service sent anyway still counts, and 10:00 without one is missing.
    series.date = QDate(2026, 11, 19);
    series.buy[0] = series.sell[0] = StockDaySeries::kNoFile;
    series.buy[1] = series.sell[1] = 2;
    // Before that opening, kNoFile on both sides is white rather than the grey of a missing file.
    EXPECT_EQ(heatColour(series, 0, 10), kWhite);
    EXPECT_EQ(describeMinute(series, 59), QStringLiteral("2026-11-19 09:59\n개장 전"));
    // Minute 1 has files anyway, with a balance of 2 − 2 = 0, so it is white and described like
    // any other minute.
    EXPECT_EQ(heatColour(series, 1, 10), kWhite);
    EXPECT_EQ(describeMinute(series, 1), QStringLiteral("2026-11-19 09:01\n총매수 2\n총매도 2\n차이 0"));
    // Index 60 is 10:00, the opening, from which kNoFile counts as missing again.
    EXPECT_EQ(heatColour(series, 60, 10), kGrey);
}

// Six kept weekdays of two stocks, the 09:00 to 09:03 minutes: 005930 with a
// buy count of day × 10 + minute and a sell count of 4, 000660 listed from
// 09:02 on with a balance of 10; the third day lacks its 09:01 sell file.
class KeptStockDays : public ::testing::Test {
protected:
    static QList<QDate> keptDays() {
        return {QDate(2026, 12, 1), QDate(2026, 12, 2), QDate(2026, 12, 3),
                QDate(2026, 12, 4), QDate(2026, 12, 7), QDate(2026, 12, 8)};
    }
    // Minutes run from 900 to 903 in HHMM form, so minute % 100 is 0 to 3 and day index 5 gets buy
    // counts 50 to 53. 000660 is added from 902 on, with buy 11 and sell 1.
    void SetUp() override {
        DayArchiveWriter writer(archive());
        QString why;
        ASSERT_TRUE(writer.open(&why)) << why.toStdString();
        for (int d = 0; d < keptDays().size(); ++d) {
            for (int minute = 900; minute <= 903; ++minute) {
                QList<QByteArray> buy{
                    test::snapshotLine(minute, "005930", "삼성전자", d * 10 + minute % 100)};
                QList<QByteArray> sell{test::snapshotLine(minute, "005930", "삼성전자", 4)};
                if (minute >= 902) {
                    buy << test::snapshotLine(minute, "000660", "SK하이닉스", 11);
                    sell << test::snapshotLine(minute, "000660", "SK하이닉스", 1);
                }
                test::keepSnapshot(writer, 'B', keptDays()[d], minute, buy);
                // Day index 2 (2026-12-03) skips only its 09:01 sell file.
                if (d != 2 || minute != 901)
                    test::keepSnapshot(writer, 'S', keptDays()[d], minute, sell);
            }
        }
    }
    QString archive() const { return m_dir.filePath(QStringLiteral("Archive")); }

    QTemporaryDir m_dir;
};

TEST_F(KeptStockDays, ReadsTheLastDaysNewestFirstWithMissingFilesToldApartFromZero) {
    QStringList problems;
    // The last four of the six days, newest first, are 12-08, 12-07, 12-04 and 12-03, so days[3]
    // is the day with the missing file.
    const StockDays days = readStockDays(DayArchive(archive()), QStringLiteral("000660"), 4, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(days.size(), 4);
    EXPECT_EQ(days[0].date, QDate(2026, 12, 8));
    EXPECT_EQ(days[3].date, QDate(2026, 12, 3));
    EXPECT_EQ(days[0].name, QStringLiteral("SK하이닉스"));
    // Not listed yet: 0; listed: its count; after the day's last file: no file.
    EXPECT_EQ(days[0].buy[0], 0);
    EXPECT_EQ(days[0].buy[2], 11);
    EXPECT_EQ(days[0].sell[3], 1);
    // Index 4 is 09:04, past every file written.
    EXPECT_EQ(days[0].buy[4], StockDaySeries::kNoFile);
    // The missing 09:01 sell file reads kNoFile, while the buy file, which exists but lacks the
    // stock, reads 0.
    EXPECT_EQ(days[3].sell[1], StockDaySeries::kNoFile);
    EXPECT_EQ(days[3].buy[1], 0);

    // Asking for 250 days returns only the six kept.
    const StockDays samsung = readStockDays(DayArchive(archive()), QStringLiteral("005930"), 250);
    ASSERT_EQ(samsung.size(), keptDays().size());
    EXPECT_EQ(samsung.last().date, keptDays().first());
    // The newest day is index 5 in the fixture, so 09:03 holds 5 × 10 + 3 = 53, and the oldest
    // day's 09:01 holds 0 × 10 + 1 = 1.
    EXPECT_EQ(samsung[0].buy[3], 53);
    EXPECT_EQ(samsung.last().buy[1], 1);
}

// One JSON object per line, newest day first. The buy array for 12-08 starts 50 to 53 and is null
// from 09:04 on.
TEST_F(KeptStockDays, TheCommandPrintsADayALineWithNullWhereAFileIsMissing) {
    const test::ToolRun run = test::runTool(
        QStringLiteral("vantorel-cli"),
        {QStringLiteral("days"), QStringLiteral("--json"), QStringLiteral("--code"), QStringLiteral("005930"),
         QStringLiteral("--last"), QStringLiteral("4"), QStringLiteral("--archive"), archive()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(
        R"({"date":"20261208","code":"005930","name":"삼성전자","buy":[50,51,52,53,null,)"))
        << lines[0].toStdString();
    const QJsonObject third = QJsonDocument::fromJson(lines[3]).object();
    EXPECT_EQ(third[QStringLiteral("date")].toString(), QStringLiteral("20261203"));
    const QJsonArray sell = third[QStringLiteral("sell")].toArray();
    // Each day's arrays cover every kept minute, so their size is kKeptMinutes.
    ASSERT_EQ(sell.size(), kKeptMinutes);
    EXPECT_EQ(sell[0].toInt(), 4);
    EXPECT_TRUE(sell[1].isNull());
    // Index 380 is past the last minute written, so it is null as well.
    EXPECT_TRUE(sell[380].isNull());

    const test::ToolRun text = test::runTool(QStringLiteral("vantorel-cli"),
                                             {QStringLiteral("days"), QStringLiteral("--code"),
                                              QStringLiteral("005930"), QStringLiteral("--last"),
                                              QStringLiteral("1"), QStringLiteral("--archive"), archive()});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // The text form writes - where JSON writes null.
    EXPECT_TRUE(text.out.startsWith("20261208 005930 buy 50,51,52,53,-,")) << text.out.toStdString();
}

// The PNG must match a HeatMapPicture of the same size over the same days. cell takes a day index,
// newest first, and then a minute index.
TEST_F(KeptStockDays, ThePictureIsTheWindowsHeatMap) {
    const QString png = m_dir.filePath(QStringLiteral("days.png"));
    const test::ToolRun run =
        test::runTool(QStringLiteral("vantorel-cli"),
                      {QStringLiteral("days"), QStringLiteral("--code"), QStringLiteral("000660"),
                       QStringLiteral("--png"), png, QStringLiteral("--archive"), archive()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // Its cells where the window's picture of the same size puts them: the
    // strongest buy red at 09:02 of the newest day, grey past the day's files.
    const StockDays days = readStockDays(DayArchive(archive()), QStringLiteral("000660"), 250);
    const HeatMapPicture picture(image.size(), days, days.size());
    // 11 − 1 = 10 is the largest balance of the days, so 09:02 of the newest day takes full red.
    EXPECT_EQ(image.pixelColor(picture.cell(0, 2).center().toPoint()), QColor(255, 0, 0));
    // 000660 is not listed at 09:00, so both counts are 0 and the cell is white.
    EXPECT_EQ(image.pixelColor(picture.cell(0, 0).center().toPoint()), QColor(255, 255, 255));
    // Day 5 is the oldest kept day, and minute 200 is past its files, so the cell is grey.
    EXPECT_EQ(image.pixelColor(picture.cell(5, 200).center().toPoint()),
              QColor(kGrey.red, kGrey.green, kGrey.blue));
}

// Each list lacks or breaks one argument: no --code, a four-character code, --last 0, an archive
// folder that does not exist, and --archive with no value. Every one must exit with 1 and print
// the usage line.
TEST(DaysCommand, RefusesBadArguments) {
    QTemporaryDir dir;
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--archive"), dir.path()},
          QStringList{QStringLiteral("--code"), QStringLiteral("5930"), QStringLiteral("--archive"),
                      dir.path()},
          QStringList{QStringLiteral("--code"), QStringLiteral("005930"), QStringLiteral("--last"),
                      QStringLiteral("0"), QStringLiteral("--archive"), dir.path()},
          QStringList{QStringLiteral("--code"), QStringLiteral("005930"), QStringLiteral("--archive"),
                      dir.filePath(QStringLiteral("none"))},
          QStringList{QStringLiteral("--code"), QStringLiteral("005930"), QStringLiteral("--archive")}}) {
        const test::ToolRun run =
            test::runTool(QStringLiteral("vantorel-cli"), QStringList{QStringLiteral("days")} + bad);
        EXPECT_EQ(run.exitCode, 1) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains("usage: vantorel-cli days")) << run.err.toStdString();
    }
}

} // namespace
} // namespace vantorel
