/*
 * Checks the synthetic data server's day generator by reading its per-minute buy ('B') and sell
 * ('S') payloads two ways. sideOf parses them as CSV into codes and counts, and gridOf and
 * resultAt pass them through the same decoder, grid loader, comparison and sort the application
 * uses. The realistic-day test walks every minute in order and keeps the previous minute's Side,
 * so it can check that counts only grow and that no code disappears. Other tests check that a
 * payload depends only on seed, shape, side, date and minute, that the Full shape lists every
 * stock from the opening, and that the demo day reaches every display state within three minutes.
 */
#include "SyntheticDay.h"
#include "comparison/Comparison.h"
#include "comparison/GridLoader.h"
#include "comparison/GridRoutines.h"
#include "live/TopTen.h"
#include "snapshots/SnapshotFiles.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace vantorel {
namespace {

using dataserver::DayShape;
using dataserver::SyntheticDay;

// The default demo day: scripts/stack starts the data server with its defaults.
constexpr int kDemoStocks = 2500;
// The bounds in the tests below are tuned against this stock count and seed: 100 to 500 codes at
// the opening, over 80 % listed, and 150 for a busy stock. A different pair may miss them.
constexpr std::uint64_t kDemoSeed = 1;

// Code → (count, time) of one side's snapshot, checking the lines as it goes.
struct Side {
    // Kept in file order so the test can check that each payload is sorted by code.
    QStringList codes; // in file order
    // Each code maps to its Occurrences column, the fourth field.
    QHash<QString, int> counts;
};
Side sideOf(SyntheticDay& day, QChar side, const QDate& date, int minute) {
    const QStringList lines =
        TextLines::ofText(QString::fromUtf8(day.payload(side, date, minute))).toStringList();
    Side out;
    EXPECT_EQ(lines.value(0), QStringLiteral("Time,Stock Code,Stock Name,Occurrences"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The split ignores quoting, so a name holding a comma gives more than four fields.
        // value() returns empty defaults past the end of a short row.
        const QStringList fields = lines[i].split(QLatin1Char(','));
        EXPECT_EQ(fields.size(), 4) << lines[i].toStdString();
        out.codes << fields.value(1);
        // If a code repeats within one payload, counts keeps its last value but codes lists it
        // twice.
        out.counts.insert(fields.value(1), fields.value(3).toInt());
    }
    return out;
}

TextGrid gridOf(SyntheticDay& day, QChar side, const QDate& date, int minute) {
    TextGrid grid;
    resetGrid(grid, 4);
    // Unlike sideOf, this goes through decodeSnapshotText and the grid loader, so it sees the
    // payload exactly as the comparison code does.
    loadGridFromLines(grid, TextLines::ofText(decodeSnapshotText(day.payload(side, date, minute))));
    return grid;
}

// The result table as the main window's "결과" builds it.
TextGrid resultAt(SyntheticDay& day, const QDate& date, int minute) {
    TextGrid result;
    resetGrid(result, 2);
    compareSnapshots(gridOf(day, QLatin1Char('B'), date, minute), gridOf(day, QLatin1Char('S'), date, minute),
                     result);
    // The sort runs after the comparison, so row order follows column 4, as the window shows it.
    sortRowsDescending(result, 4);
    return result;
}

TEST(SyntheticDay, ARealisticDayGrowsLikeARealOne) {
    SyntheticDay day(kDemoStocks, kDemoSeed);
    const QDate date(2025, 7, 1);
    // Index 0 is buy and 1 is sell throughout. last starts empty, so every code listed at minute 0
    // must have a count of 1.
    QSet<QString> seen[2];
    Side last[2];
    for (int minute = 0; minute < dataserver::kMinutesPerDay; ++minute) {
        for (int s = 0; s < 2; ++s) {
            const Side now = sideOf(day, s == 0 ? QLatin1Char('B') : QLatin1Char('S'), date, minute);
            // std::is_sorted uses QString's operator<, which compares UTF-16 code units.
            EXPECT_TRUE(std::is_sorted(now.codes.begin(), now.codes.end())) << minute;
            for (const QString& code : now.codes) {
                // value(code, 0) gives 0 for a code that was absent the minute before, and that
                // marks its first signal.
                const int before = last[s].counts.value(code, 0);
                // Listed from its first signal with a count of 1, never unlisted, never falling.
                if (before == 0)
                    EXPECT_EQ(now.counts[code], 1) << code.toStdString() << " at minute " << minute;
                else
                    EXPECT_GE(now.counts[code], before) << code.toStdString();
            }
            // This is the reverse check: every code listed the minute before must still be listed
            // now.
            for (auto it = last[s].counts.cbegin(); it != last[s].counts.cend(); ++it)
                EXPECT_TRUE(now.counts.contains(it.key()))
                    << it.key().toStdString() << " dropped at " << minute;
            if (minute == 0) {
                // A few hundred at the opening.
                EXPECT_GT(now.codes.size(), 100);
                EXPECT_LT(now.codes.size(), 500);
            }
            // seen is updated after the checks, so at the close it holds every code that was ever
            // listed on that side.
            seen[s].unite(QSet<QString>(now.codes.begin(), now.codes.end()));
            last[s] = now;
        }
    }
    // The copy is needed because intersect changes the set it is called on. Example: 2100 buy
    // codes and 2000 sell codes with 1700 shared give buyOnly 400, sellOnly 300 and listed 2400.
    const QSet<QString> both = QSet<QString>(seen[0]).intersect(seen[1]);
    const qsizetype buyOnly = seen[0].size() - both.size();
    const qsizetype sellOnly = seen[1].size() - both.size();
    const qsizetype listed = both.size() + buyOnly + sellOnly;
    // Most of the universe by the close, most of it on both sides, some on one only.
    EXPECT_GT(listed, kDemoStocks * 8 / 10);
    EXPECT_LT(listed, kDemoStocks);
    EXPECT_GT(both.size(), listed / 2);
    EXPECT_GT(buyOnly, listed / 20);
    EXPECT_GT(sellOnly, listed / 20);
    // A few busy stocks, most quiet.
    QList<int> closing = last[0].counts.values();
    std::sort(closing.begin(), closing.end());
    // After sorting, index size/2 is the median; with 2100 codes it is element 1050.
    EXPECT_LT(closing[closing.size() / 2], 30);
    const auto busy = std::count_if(closing.begin(), closing.end(), [](int c) { return c >= 150; });
    EXPECT_GT(busy, 10);
    // Busy stocks must number more than 10 but fewer than a tenth of the buy side's codes, for
    // example fewer than 210 of 2100.
    EXPECT_LT(busy, closing.size() / 10);
}

// Payloads must not depend on call history. Two generators built alike give identical bytes, while
// a change of seed or date changes them.
TEST(SyntheticDay, TheSameSeedDateAndMinuteGiveTheSameFile) {
    const QDate date(2025, 7, 1);
    for (const DayShape shape : {DayShape::Realistic, DayShape::Full}) {
        SyntheticDay one(300, 5, shape);
        SyntheticDay other(300, 5, shape);
        // Asked in another order, and after another date.
        other.payload(QLatin1Char('S'), date.addDays(1), 200);
        // Minute 380 is asked before minute 0, so agreement cannot come from building minutes in
        // order.
        for (const int minute : {380, 0, 42}) {
            EXPECT_EQ(one.payload(QLatin1Char('B'), date, minute),
                      other.payload(QLatin1Char('B'), date, minute));
            EXPECT_EQ(one.payload(QLatin1Char('S'), date, minute),
                      other.payload(QLatin1Char('S'), date, minute));
        }
        EXPECT_NE(one.payload(QLatin1Char('B'), date, 100),
                  SyntheticDay(300, 6, shape).payload(QLatin1Char('B'), date, 100));
        EXPECT_NE(one.payload(QLatin1Char('B'), date, 100),
                  one.payload(QLatin1Char('B'), date.addDays(1), 100));
    }
}

// In the Full shape, every stock is on each side at minute 0 with a count of at least 1, and the
// code list is unchanged at minute 380.
TEST(SyntheticDay, TheFullShapeHasEveryStockOnBothSidesFromTheOpening) {
    SyntheticDay day(kDemoStocks, kDemoSeed, DayShape::Full);
    const QDate date(2025, 7, 1);
    for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')}) {
        const Side opening = sideOf(day, side, date, 0);
        ASSERT_EQ(opening.codes.size(), kDemoStocks);
        for (const int count : opening.counts)
            EXPECT_GE(count, 1);
        EXPECT_EQ(sideOf(day, side, date, 380).codes, opening.codes);
    }
    EXPECT_EQ(dataserver::dayShapeNamed(QStringLiteral("full")), DayShape::Full);
    EXPECT_EQ(dataserver::dayShapeNamed(QStringLiteral("realistic")), DayShape::Realistic);
    // The lookup is case-sensitive: "Full" is not recognised and gives a result that tests false.
    EXPECT_FALSE(dataserver::dayShapeNamed(QStringLiteral("Full")));
}

// What the main window and the top-10 window paint shows up on the demo day's
// first three minutes, whatever the day: one-sided rows in both colours, both
// top-10 lists under both conditions, and change lines in both logs at the
// window's default thresholds (2 and 2).
TEST(SyntheticDay, TheDemoDayShowsEveryStateInItsFirstMinutes) {
    SyntheticDay day(kDemoStocks, kDemoSeed);
    const QDate today = QDate::currentDate();
    // Checks fourteen days from whatever today is, so the claim holds on any run date.
    // SCOPED_TRACE names the failing date.
    for (int d = 0; d < 14; ++d) {
        const QDate date = today.addDays(d);
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        const TextGrid opening = resultAt(day, date, 0);
        bool pink = false;
        bool blue = false;
        // Row 0 is skipped, and only column 0's colour is checked.
        for (int r = 1; r < opening.rowCount(); ++r) {
            pink = pink || resultCellColour(opening, 0, r, {}) == kBuyPink;
            blue = blue || resultCellColour(opening, 0, r, {}) == kSellBlue;
        }
        EXPECT_TRUE(pink);
        EXPECT_TRUE(blue);
        for (const int condition : {int(TopTen::OneSideOnly), int(TopTen::Strongest)}) {
            SCOPED_TRACE(condition);
            TopTen lists;
            bool riseLine = false;
            bool fallLine = false;
            for (int minute = 0; minute < 3; ++minute) {
                // One TopTen is reused across the three minutes, so buyLines and sellLines can
                // record changes from one minute to the next, at thresholds 2 and 2.
                ASSERT_TRUE(lists.refresh(resultAt(day, date, minute), condition, 2, 2));
                EXPECT_EQ(lists.buy().rowCount(), TopTen::kListed + 1) << minute;
                EXPECT_EQ(lists.sell().rowCount(), TopTen::kListed + 1) << minute;
                riseLine = riseLine || !lists.buyLines().isEmpty();
                fallLine = fallLine || !lists.sellLines().isEmpty();
            }
            EXPECT_TRUE(riseLine);
            EXPECT_TRUE(fallLine);
        }
    }
}

} // namespace
} // namespace vantorel
