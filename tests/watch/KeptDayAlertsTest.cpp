/*
 * Checks that replaying the watch rules over days kept in a day archive gives the same alerts as
 * the live one-day run. The fixture writes the same alert morning into a temporary archive for
 * three days and writes the matching rules file next to it. One test drives tryKeptDays through
 * its per-day callback, one damages a day's index file, and one runs the command-line tool's
 * alerts command in JSON and text form and with refused argument sets.
 */
#include "watch/KeptDayAlerts.h"

#include "support/KeptDays.h"
#include "support/ToolProcess.h"
#include "watch/AlertDay.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace vantorel {
namespace {

// Builds one alert as the compared text line: the minute zero-padded to four digits (900 becomes
// "0900"), then the code, the rule name and the value, separated by spaces, in the same form as
// test::alertDayExpected().
QString alertLine(const Alert& alert) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(alert.minute, 4, 10, QLatin1Char('0'))
        .arg(alert.code, ruleName(alert.rule.kind))
        .arg(alert.value);
}

// The morning that walks every alert rule, kept on three days.
class KeptAlertDays : public ::testing::Test {
protected:
    // Three consecutive days; the tests rely on 07-02 as a start date leaving out only the first
    // of them.
    static QList<QDate> keptDays() { return {QDate(2025, 7, 1), QDate(2025, 7, 2), QDate(2025, 7, 3)}; }
    // A failed ASSERT here returns only from SetUp, and gtest then skips the test body.
    void SetUp() override {
        DayArchiveWriter writer(archive());
        QString why;
        ASSERT_TRUE(writer.open(&why)) << why.toStdString();
        for (const QDate& day : keptDays())
            test::keepAlertDay(writer, day);
        // The same rule bytes go to a file, because the command-line tool reads its rules from a
        // path.
        m_rules = m_dir.filePath(QStringLiteral("watchlist.json"));
        QFile f(m_rules);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(test::alertDayRules());
    }
    QString archive() const { return m_dir.filePath(QStringLiteral("Archive")); }
    // Parses the very bytes written to m_rules, so the library and the tool judge the same rules.
    static QList<WatchedStock> rules() { return *parseWatchList(test::alertDayRules(), nullptr); }

    QTemporaryDir m_dir;
    QString m_rules;
};

TEST_F(KeptAlertDays, EachDayAlertsAsTheOneDayRunOverItsFiles) {
    QList<QDate> tried;
    // With 07-02 as the start and a null end date, 07-01 is skipped and 07-03 is still tried, so a
    // null end date sets no upper bound.
    const KeptDaysHistory history =
        tryKeptDays(DayArchive(archive()), rules(), QDate(2025, 7, 2), QDate(),
                    [&](const QDate& day, const QList<Alert>& alerts) {
                        tried << day;
                        QStringList lines;
                        QStringList namesAndBefore;
                        for (const Alert& alert : alerts) {
                            lines << alertLine(alert);
                            namesAndBefore << alert.name + QLatin1Char(' ') + QString::number(alert.previous);
                        }
                        // Every kept day holds the same morning, so every day must give exactly
                        // the one-day expected lines.
                        EXPECT_EQ(lines, test::alertDayExpected());
                        // What the lines leave out: the stock's name
                        // and its 매수합 at the result before.
                        EXPECT_EQ(namesAndBefore,
                                  (QStringList{QStringLiteral("마바증권 0"), QStringLiteral("가나전자 50"),
                                               QStringLiteral("가나전자 50"), QStringLiteral("가나전자 50"),
                                               QStringLiteral("다라화학 0"), QStringLiteral("다라화학 0"),
                                               QStringLiteral("가나전자 650"), QStringLiteral("가나전자 100"),
                                               QStringLiteral("가나전자 100"), QStringLiteral("가나전자 100"),
                                               QStringLiteral("마바증권 90")}));
                    });
    EXPECT_EQ(tried, (QList<QDate>{QDate(2025, 7, 2), QDate(2025, 7, 3)}));
    EXPECT_EQ(history.daysTried, 2);
    EXPECT_TRUE(history.problems.isEmpty());
    // 111111: top10-buy, sum-up 500, jump 300; 222222: top10-sell, sum-down -200.
    const QDate last(2025, 7, 3);
    // One entry per rule of the stock, in rule order: three for 111111 and two for 222222. Each
    // says the rule alerted on both tried days, last on 07-03.
    EXPECT_EQ(history.rules.value(QStringLiteral("111111")),
              (QList<RuleHistory>{{2, last, 906}, {2, last, 906}, {2, last, 906}}));
    EXPECT_EQ(history.rules.value(QStringLiteral("222222")),
              (QList<RuleHistory>{{2, last, 901}, {2, last, 901}}));
}

// Overwrites 64 bytes in the middle of the 07-02 index. That day must fail alone, as one problem,
// while 07-01 and 07-03 are still tried.
TEST_F(KeptAlertDays, ADamagedDayIsNamedAndTheOthersTried) {
    QFile index(QDir(archive()).filePath(DayArchive::indexFileName(QDate(2025, 7, 2))));
    ASSERT_TRUE(index.open(QIODevice::ReadWrite));
    ASSERT_TRUE(index.seek(index.size() / 2));
    index.write(QByteArray(64, '\xa5'));
    index.close();
    // Empty start and end dates put no bound on the range, so every kept day is considered.
    const KeptDaysHistory history = tryKeptDays(DayArchive(archive()), rules(), {}, {});
    EXPECT_EQ(history.daysTried, 2);
    ASSERT_EQ(history.problems.size(), 1);
    // The problem names the bad day; only the year is checked, so the exact date format stays
    // free.
    EXPECT_TRUE(history.problems[0].contains(QStringLiteral("2025"))) << history.problems[0].toStdString();
    EXPECT_EQ(history.rules.value(QStringLiteral("333333")),
              (QList<RuleHistory>{{2, QDate(2025, 7, 3), 906}}));
}

TEST_F(KeptAlertDays, TheCommandPrintsEachKeptDaysAlertsInTheRange) {
    const test::ToolRun run =
        test::runTool(QStringLiteral("vantorel-cli"),
                      {QStringLiteral("alerts"), QStringLiteral("--json"), QStringLiteral("--rules"), m_rules,
                       QStringLiteral("--archive"), archive(), QStringLiteral("--from"),
                       QStringLiteral("20250701"), QStringLiteral("--until"), QStringLiteral("20250702")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    // One JSON line per alert per day, and the range 07-01 to 07-02 covers two days, hence twice
    // the expected count.
    ASSERT_EQ(lines.size(), 2 * test::alertDayExpected().size());
    EXPECT_EQ(lines.first(),
              R"({"date":"20250701","minute":"0900","code":"333333","rule":"sum-up","value":150})");
    EXPECT_EQ(QJsonDocument::fromJson(lines.last()).object()[QStringLiteral("date")].toString(),
              QStringLiteral("20250702"));

    const test::ToolRun text =
        test::runTool(QStringLiteral("vantorel-cli"),
                      {QStringLiteral("alerts"), QStringLiteral("--rules"), m_rules,
                       QStringLiteral("--archive"), archive(), QStringLiteral("--from"),
                       QStringLiteral("20250703"), QStringLiteral("--until"), QStringLiteral("20250703")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // The text form puts the date first, shows the rule with its value in brackets, and ends with
    // the stock name.
    EXPECT_TRUE(text.out.startsWith("20250703 0900 333333 sum-up(100) 150 마바증권\n"))
        << text.out.toStdString();

    const QStringList common{QStringLiteral("alerts"), QStringLiteral("--rules"), m_rules,
                             QStringLiteral("--archive"), archive()};
    // The refused sets are: a start without an end, an end before the start, a dashed date, and
    // --date mixed with a range. Each must exit with 1 and print the alerts usage.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--from"), QStringLiteral("20250701")},
          QStringList{QStringLiteral("--from"), QStringLiteral("20250702"), QStringLiteral("--until"),
                      QStringLiteral("20250701")},
          QStringList{QStringLiteral("--from"), QStringLiteral("2025-07-01"), QStringLiteral("--until"),
                      QStringLiteral("20250702")},
          QStringList{QStringLiteral("--date"), QStringLiteral("20250701"), QStringLiteral("--from"),
                      QStringLiteral("20250701"), QStringLiteral("--until"), QStringLiteral("20250702")}}) {
        const test::ToolRun refused = test::runTool(QStringLiteral("vantorel-cli"), common + bad);
        EXPECT_EQ(refused.exitCode, 1) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(refused.err.contains("usage: vantorel-cli alerts")) << refused.err.toStdString();
    }
}

} // namespace
} // namespace vantorel
