/*
 * Tests the alert engine and the alerts command of vantorel-cli against the same scripted morning.
 * Each minute's snapshot lines are turned into a result table the way the comparison screens build
 * it. These tables are fed to one engine in order, so it keeps each stock's previous 매수합 between
 * feeds. A parameterised table checks each rule kind on a single stock's sums. A fixture writes
 * the morning out as files for the command-line tool and checks its JSON and text output, its
 * skipped minutes and its refusals.
 */
#include "watch/AlertEngine.h"

#include "comparison/Comparison.h"
#include "comparison/GridLoader.h"
#include "comparison/GridRoutines.h"
#include "support/QtPrinters.h"
#include "support/ToolProcess.h"
#include "watch/AlertDay.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <climits>

namespace vantorel {
namespace {

// A snapshot grid as "소스2" loads it from the lines.
TextGrid snapshotGrid(const QList<QByteArray>& lines) {
    // The first line carries the column titles; the snapshot lines follow as read.
    TextLines text{QStringLiteral("Time,Stock Code,Stock Name,Occurrences")};
    for (const QByteArray& line : lines)
        text << QString::fromUtf8(line);
    TextGrid grid;
    resetGrid(grid, 4);
    loadGridFromLines(grid, text);
    return grid;
}

// The result table as "결과" builds it.
TextGrid resultOf(const std::pair<QList<QByteArray>, QList<QByteArray>>& lines) {
    TextGrid result;
    resetGrid(result, 2);
    // The buy-side grid is compared with the sell-side grid to give the per-stock result, which is
    // then sorted descending on column 4 as the result screen does.
    compareSnapshots(snapshotGrid(lines.first), snapshotGrid(lines.second), result);
    sortRowsDescending(result, 4);
    return result;
}

QList<WatchedStock> dayRules() {
    QString error;
    const auto stocks = parseWatchList(test::alertDayRules(), &error);
    // A parse failure is reported with its message but returns an empty watch list, so the test
    // carries on and fails on its expectations.
    EXPECT_TRUE(stocks) << error.toStdString();
    return stocks.value_or(QList<WatchedStock>{});
}

QString line(const Alert& a) {
    // Formats an alert like the expected strings: minute 901, code 111111, a sum-up rule and value
    // 600 give "0901 111111 sum-up 600".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(a.minute, 4, 10, QLatin1Char('0'))
        .arg(a.code, ruleName(a.rule.kind))
        .arg(a.value);
}

TEST(AlertEngine, AlertsOncePerCrossingInTheListsOrderOverAMorning) {
    const QList<WatchedStock> stocks = dayRules();
    AlertEngine engine;
    QStringList alerts;
    QList<Alert> all;
    for (const test::AlertMinute& m : test::alertDay()) {
        // The engine sees only the minutes that have a result.
        if (m.files != test::AlertMinute::Present)
            continue;
        // The same engine is fed each minute in turn, so its remembered sums carry across feeds,
        // including over the skipped minutes.
        for (const Alert& a : engine.feed(stocks, resultOf(test::alertDayLines(m)), m.minute)) {
            alerts << line(a);
            all << a;
        }
    }
    EXPECT_EQ(alerts, test::alertDayExpected());
    // Each alert names the stock and the 매수합 it came from.
    ASSERT_EQ(all.size(), 11);
    EXPECT_EQ(all[0].name, QStringLiteral("마바증권"));
    EXPECT_EQ(all[0].previous, 0);   // the first result compares with 0
    EXPECT_EQ(all[6].previous, 650); // 0905's jump: from 0903, the previous minute with a result
    // all[6] is 111111's jump at 0905: going from 650 at 0903 to 100 is a move of 550, beyond the
    // rule's 300.
    EXPECT_EQ(all[6].rule, (WatchRule{WatchRule::Kind::Jump, 300}));
}

// One stock's 매수합 over consecutive results, and the minutes a rule alerts.
struct RuleCase {
    const char* what;
    WatchRule rule;
    QList<int> sums; // INT_MIN: absent from that result
    // Positions in sums at which the rule should fire, not minutes.
    QList<int> alertsAt;
};

// The case's name in test listings, instead of its bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.what;
}

class RuleTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTable, AlertsWhereTheConditionStartsToHold) {
    const RuleCase& c = GetParam();
    // Only one stock is watched, with the case's single rule.
    const QList<WatchedStock> stocks{{QStringLiteral("005930"), {c.rule}}};
    AlertEngine engine;
    QList<int> at;
    for (qsizetype i = 0; i < c.sums.size(); ++i) {
        std::pair<QList<QByteArray>, QList<QByteArray>> lines;
        // Another stock, so that the table is never empty.
        lines.first << "090000,000001,기타,1";
        // A sum of zero or more goes on the buy side and a negative one goes on the sell side as
        // its absolute value, so the result carries the signed sum that the value check below
        // expects; an absent stock gets no line.
        if (c.sums[i] != INT_MIN) {
            const QByteArray side = "090000,005930,삼성전자," + QByteArray::number(std::abs(c.sums[i]));
            (c.sums[i] >= 0 ? lines.first : lines.second) << side;
        }
        // Minute 900 + i only orders the feeds; every line carries the time 090000.
        for (const Alert& a : engine.feed(stocks, resultOf(lines), int(900 + i))) {
            // An absent stock's alert carries 0, the value its sum falls to when it leaves the
            // result.
            EXPECT_EQ(a.value, c.sums[i] == INT_MIN ? 0 : c.sums[i]) << c.what;
            // A stock that left the result keeps the name it had.
            EXPECT_EQ(a.name, QStringLiteral("삼성전자")) << c.what;
            at << int(i);
        }
    }
    EXPECT_EQ(at, c.alertsAt) << c.what;
}

// INT_MIN never occurs as a sum in these cases, so it marks a result the stock is absent from.
constexpr int kAbsent = INT_MIN;
using K = WatchRule::Kind;

// For example, sum-up 100 over 150, 160, 90, 100, 100 fires at 0, where 150 reaches 100 against
// the starting 0, and at 3, where it is back to 100 after 90; it does not fire at 1 or 4, where
// the condition already held.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleTable,
    ::testing::Values(
        RuleCase{"sum-up starting above alerts at once", {K::SumUp, 100}, {150, 160, 90, 100, 100}, {0, 3}},
        RuleCase{"sum-up reaching exactly", {K::SumUp, 100}, {99, 100, 101}, {1}},
        RuleCase{"sum-up of 0 from a negative sum", {K::SumUp, 0}, {-5, 0, 3, -1, kAbsent}, {1, 4}},
        RuleCase{"sum-down from above", {K::SumDown, -10}, {0, -10, -20, 5, -11}, {1, 4}},
        RuleCase{"sum-down of a positive value: first result compares with 0", {K::SumDown, 50}, {40}, {}},
        RuleCase{
            "sum-down falls to 0 when the stock leaves", {K::SumDown, 0}, {30, kAbsent, kAbsent, 7}, {1}},
        RuleCase{"jump either way, each move", {K::Jump, 100}, {50, 150, 160, 60, 160, 260}, {1, 3, 4, 5}},
        RuleCase{"jump from the start compares with 0", {K::Jump, 100}, {-120, -20}, {0, 1}},
        RuleCase{"jump when the stock disappears", {K::Jump, 100}, {300, kAbsent}, {0, 1}},
        RuleCase{"top-10 buy: in from the start, stays, leaves, comes back",
                 {K::TopTenBuy, 0},
                 {5, 6, kAbsent, 7},
                 {0, 3}}));

TEST(AlertEngine, AStockWatchedLateComparesWithThePreviousResultNotWithZero) {
    AlertEngine engine;
    // Minute 900 is fed with no watched stocks, yet the engine still records 700 for 005930, so at
    // 901 neither sum-up 500 nor top-10 buy counts as newly reached.
    const auto lines = std::pair<QList<QByteArray>, QList<QByteArray>>{{"090000,005930,삼성전자,700"}, {}};
    engine.feed({}, resultOf(lines), 900);
    const QList<WatchedStock> stocks{{QStringLiteral("005930"), {{K::SumUp, 500}, {K::TopTenBuy, 0}}}};
    EXPECT_TRUE(engine.feed(stocks, resultOf(lines), 901).isEmpty());
    EXPECT_EQ(engine.lastSum(QStringLiteral("005930")), 700);
    EXPECT_EQ(engine.lastName(QStringLiteral("005930")), QStringLiteral("삼성전자"));
}

// vantorel-cli alerts over the same morning, from files in a folder.
class AlertsCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Every minute goes through writeAlertDay, so the folder holds the broken minute's files
        // and none for the missing minute.
        for (const test::AlertMinute& m : test::alertDay())
            ASSERT_TRUE(test::writeAlertDay(m_dir.path(), m));
        m_rules = QDir(m_dir.path()).filePath(QStringLiteral("watchlist.json"));
        QFile f(m_rules);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(test::alertDayRules());
    }
    // The subcommand comes first, then the caller's arguments.
    test::ToolRun run(QStringList arguments) const {
        return test::runTool(QStringLiteral("vantorel-cli"),
                             QStringList{QStringLiteral("alerts")} + arguments);
    }
    // The date matches the stem the files were written under.
    QStringList day() const {
        return {QStringLiteral("--rules"),   m_rules,
                QStringLiteral("--archive"), m_dir.path(),
                QStringLiteral("--date"),    QStringLiteral("20250701")};
    }

    QTemporaryDir m_dir;
    QString m_rules;
};

TEST_F(AlertsCli, PrintsTheMorningsAlertsInOrderSkippingBrokenMinutes) {
    const test::ToolRun r = run(day() << QStringLiteral("--json"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each output line is one JSON object; trimming drops the final line break so that no empty
    // line gets parsed.
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QStringList alerts;
    for (const QByteArray& l : lines) {
        const QJsonObject o = QJsonDocument::fromJson(l).object();
        // The minute is read as a string such as "0900", and the value as an integer.
        alerts << QStringLiteral("%1 %2 %3 %4")
                      .arg(o[QStringLiteral("minute")].toString(), o[QStringLiteral("code")].toString(),
                           o[QStringLiteral("rule")].toString())
                      .arg(o[QStringLiteral("value")].toInteger());
    }
    EXPECT_EQ(alerts, test::alertDayExpected());
    // The members in the documented order.
    EXPECT_EQ(lines.first(), R"({"minute":"0900","code":"333333","rule":"sum-up","value":150})");
    // The undecodable minute is named; the missing one is simply not there.
    EXPECT_TRUE(r.err.contains("skipped 0904")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("0902")) << r.err.toStdString();

    const test::ToolRun text = run(day());
    ASSERT_EQ(text.exitCode, 0);
    // The text form adds the rule's threshold in brackets, and the stock name after the value.
    EXPECT_TRUE(text.out.startsWith("0900 333333 sum-up(100) 150 마바증권\n")) << text.out.toStdString();
}

TEST_F(AlertsCli, RefusesBadArgumentsAndForeignRules) {
    // Rewrites the rules file, then runs with the full set of day arguments.
    const auto withRules = [&](const QByteArray& json) {
        QFile f(m_rules);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
        f.close();
        return run(day());
    };
    const test::ToolRun foreign = withRules(R"({"stocks":[{"code":"005930","rules":[{"rule":"moon"}]}]})");
    // An unknown rule kind exits with 1, names the stock on standard error and prints nothing to
    // standard output.
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_TRUE(foreign.err.contains("005930")) << foreign.err.toStdString();
    EXPECT_TRUE(foreign.out.isEmpty());

    // The valid rules are restored so that each bad case below fails on its arguments alone.
    withRules(test::alertDayRules());
    // The cases are: no --rules, a dashed date, a missing archive folder, a missing rules file,
    // and --until without a value.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--archive"), m_dir.path(), QStringLiteral("--date"),
                      QStringLiteral("20250701")},
          QStringList{QStringLiteral("--rules"), m_rules, QStringLiteral("--archive"), m_dir.path(),
                      QStringLiteral("--date"), QStringLiteral("2025-07-01")},
          QStringList{QStringLiteral("--rules"), m_rules, QStringLiteral("--archive"),
                      m_dir.filePath(QStringLiteral("none")), QStringLiteral("--date"),
                      QStringLiteral("20250701")},
          QStringList{QStringLiteral("--rules"), m_dir.filePath(QStringLiteral("none.json")),
                      QStringLiteral("--archive"), m_dir.path(), QStringLiteral("--date"),
                      QStringLiteral("20250701")},
          day() << QStringLiteral("--until")}) {
        const test::ToolRun r = run(bad);
        EXPECT_EQ(r.exitCode, 1) << bad.join(QLatin1Char(' ')).toStdString();
        // Every refusal prints the command's usage.
        EXPECT_TRUE(r.err.contains("usage: vantorel-cli alerts")) << r.err.toStdString();
    }
}

} // namespace
} // namespace vantorel
