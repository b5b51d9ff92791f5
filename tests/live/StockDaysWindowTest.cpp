/*
 * Drives the past-days window of one stock through the main window against an archive of 25 kept
 * weekdays. SetUp sets the clock after the newest kept day, writes the archive's buy and sell
 * snapshots, then builds and shows the main window, so the window reads a finished archive. Each
 * test opens the window from the code field or a context menu and waits until its heat map holds
 * every day. It then checks tooltip text, painted pixel colours, a replay session's clock, or the
 * colour scale remembered across windows.
 */
#include "live/StockDaysWindow.h"

#include "common/StringGrid.h"
#include "live/StockHeatMap.h"
#include "live/StockWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ReplaySession.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/KeptDays.h"
#include "support/Menus.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/SettableClock.h"
#include "watch/WatchList.h"
#include "watch/WatchListWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace vantorel {
namespace {

using test::control;
using test::waitUntil;

// 25 kept weekdays of 005930, 09:00 to 09:05: on the d-th day (0 the oldest)
// a buy count of 10 + d and a sell count of the minute's number, except the
// newest day, which lacks its 09:04 sell file.
constexpr int kKeptDays = 25;
const QString kCode = QStringLiteral("005930");

// Walks forward from the fixed start day and keeps only days whose dayOfWeek is 1 to 5, until 25
// are kept. The list is oldest first, so index 24 is the newest day and heat-map row 0.
QList<QDate> keptDays() {
    QList<QDate> days;
    for (QDate day(2026, 11, 2); days.size() < kKeptDays; day = day.addDays(1)) {
        if (day.dayOfWeek() <= 5)
            days << day;
    }
    return days;
}

class StockDaysWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock stands at 10:00, after every kept day, so each archived day lies wholly in the
        // past.
        m_clock.set(QDateTime(keptDays().last().addDays(3), QTime(10, 0)));
        m_context = std::make_unique<AppContext>(AppContext{m_messages, m_clock, ProgramFolder(m_dir.path()),
                                                            Config{{}, QStringLiteral("127.0.0.1"), 1}});
        // Creates the data folder under the temporary program folder; the test stops here if it
        // cannot.
        ASSERT_TRUE(QDir().mkpath(m_context->folder.dataFolder()));
        {
            // The writer lives in its own block, so it is destroyed before the main window is
            // built over the same archive folder.
            DayArchiveWriter writer(m_context->folder.archiveFolder());
            QString why;
            ASSERT_TRUE(writer.open(&why)) << why.toStdString();
            for (int d = 0; d < kKeptDays; ++d) {
                for (int minute = 900; minute <= 905; ++minute) {
                    // Day d's buy count is 10 + d: 10 on the oldest day and 34 on the newest.
                    test::keepSnapshot(writer, 'B', keptDays()[d], minute,
                                       {test::snapshotLine(minute, "005930", "삼성전자", 10 + d)});
                    // Skipping only the newest day's 09:04 sell snapshot gives the hover test its
                    // one cell without a sell file.
                    if (d != kKeptDays - 1 || minute != 904)
                        test::keepSnapshot(writer, 'S', keptDays()[d], minute,
                                           {test::snapshotLine(minute, "005930", "삼성전자", minute % 100)});
                }
            }
        }
        m_main = std::make_unique<MainWindow>(*m_context);
        m_main->show();
        // The hover and double-click tests deliver events through real window handles, so setup
        // waits until the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    }
    // Drops the main window while the context, clock and messages it refers to are still alive.
    void TearDown() override { m_main.reset(); }

    // The "지난 날" windows open, newest last.
    QList<StockDaysWindow*> daysWindows() const {
        QList<StockDaysWindow*> found;
        for (QWidget* window : m_main->liveWindows()) {
            if (auto* days = qobject_cast<StockDaysWindow*>(window))
                found << days;
        }
        return found;
    }
    // Types the code over the field's whole text and presses the past-days button. Returns null
    // unless that made exactly one days window, and that window is exposed and reports it has
    // loaded.
    StockDaysWindow* openFromCodeField() {
        auto* field = control<QLineEdit>(*m_main, "stockCodeField");
        field->selectAll();
        QTest::keyClicks(field, kCode);
        QTest::mouseClick(control<QPushButton>(*m_main, "stockDaysButton"), Qt::LeftButton);
        if (daysWindows().size() != 1)
            return nullptr;
        StockDaysWindow* window = daysWindows().first();
        return QTest::qWaitForWindowExposed(window) && waitUntil([window] { return window->isLoaded(); })
                   ? window
                   : nullptr;
    }
    // Hides any earlier tooltip and waits up to one second for it to clear, so the text read later
    // belongs to this cell. It then waits up to two seconds for new text and returns whatever is
    // shown, empty if none came.
    static QString hoverText(StockHeatMap* map, int row, int minuteIndex) {
        QToolTip::hideText();
        waitUntil([] { return QToolTip::text().isEmpty(); }, 1000);
        // Through the window, as the platform delivers a move (the widget
        // overload only sets the cursor, which moves nothing offscreen).
        QWidget* window = map->window();
        QTest::mouseMove(window->windowHandle(), map->mapTo(window, map->cellCentre(row, minuteIndex)));
        waitUntil([] { return !QToolTip::text().isEmpty(); }, 2000);
        return QToolTip::text();
    }

    // m_dir is declared first, so it is destroyed last, after everything that writes into its
    // folder.
    QTemporaryDir m_dir;
    test::RecordingMessages m_messages;
    test::SettableClock m_clock;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
};

TEST_F(StockDaysWindowTest, HoverTellsTheDayTheMinuteAndBothCountsOfTheDaysChosen) {
    StockDaysWindow* window = openFromCodeField();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("지난 날 - 005930"));
    auto* map = control<StockHeatMap>(*window, "heatMap");
    // Waits until the map holds all 25 kept days, since the checks below address rows by position.
    ASSERT_TRUE(waitUntil([map] { return map->days().size() == kKeptDays; }));

    const QString newest = keptDays().last().toString(Qt::ISODate);
    // The newest day is index 24, so buy is 10 + 24 = 34. At 09:03 the sell count is 3, giving 34
    // − 3 = 31. At 09:04 its sell file was never written, so the tooltip says so instead of giving
    // a difference.
    EXPECT_EQ(hoverText(map, 0, 3), newest + QStringLiteral(" 09:03\n총매수 34\n총매도 3\n차이 31"));
    EXPECT_EQ(hoverText(map, 0, 4), newest + QStringLiteral(" 09:04\n총매수 34\n총매도 파일 없음"));
    // All 25 days fit the 60 shown: the bottom row is the oldest.
    EXPECT_EQ(hoverText(map, kKeptDays - 1, 0), keptDays().first().toString(Qt::ISODate) +
                                                    QStringLiteral(" 09:00\n총매수 10\n총매도 0\n차이 10"));

    // The member chooses the last 20 days: the bottom row is the 20th newest.
    auto* choice = control<QComboBox>(*window, "daysBox");
    choice->setFocus();
    // Key_Up moves the combo box one entry up; the assert checks that this lands on the 20-day
    // choice rather than relying on the list's order.
    QTest::keyClick(choice, Qt::Key_Up);
    ASSERT_EQ(choice->currentText(), QStringLiteral("20일"));
    // With 20 days shown, row 19 is day index 25 − 20 = 5. Buy is 15 and the 09:05 sell count is
    // 5, so the difference is 15 − 5 = 10.
    EXPECT_EQ(hoverText(map, 19, 5), keptDays()[kKeptDays - 20].toString(Qt::ISODate) +
                                         QStringLiteral(" 09:05\n총매수 15\n총매도 5\n차이 10"));
}

TEST_F(StockDaysWindowTest, ADoubleClickReplaysThatDayFromThatMinuteWithTheStocksWindow) {
    StockDaysWindow* window = openFromCodeField();
    ASSERT_NE(window, nullptr);
    auto* map = control<StockHeatMap>(*window, "heatMap");
    ASSERT_TRUE(waitUntil([map] { return map->days().size() == kKeptDays; }));

    // Row 1 is the second newest day, index 23, and minute index 2 is 09:02; the replay's clock
    // should stand there.
    QTest::mouseDClick(map, Qt::LeftButton, {}, map->cellCentre(1, 2));
    ASSERT_EQ(m_main->replays().size(), 1);
    ReplaySession* replay = m_main->replays().first();
    const QDateTime at = replay->clock().now();
    EXPECT_EQ(at.date(), keptDays()[kKeptDays - 2]);
    // Compares hour * 100 + minute, so 09:02 becomes 902 and seconds are ignored.
    EXPECT_EQ(at.time().hour() * 100 + at.time().minute(), 902) << at.toString(Qt::ISODate).toStdString();
    QList<StockWindow*> stocks;
    // The replay has its own main window; exactly one single-stock window there must follow the
    // clicked stock.
    for (QWidget* w : replay->window().liveWindows()) {
        if (auto* stock = qobject_cast<StockWindow*>(w))
            stocks << stock;
    }
    ASSERT_EQ(stocks.size(), 1);
    EXPECT_EQ(stocks[0]->followedCode(), kCode);
    EXPECT_TRUE(stocks[0]->isVisible());
}

TEST_F(StockDaysWindowTest, TheSingleStockAndWatchListWindowsOpenItFromTheirContextMenus) {
    // The single-stock window opened on kCode offers the past-days item from its minute grid's
    // context menu.
    StockWindow* stock = m_main->openStockWindow(kCode);
    auto* minutes = control<StringGrid>(*stock, "minuteGrid");
    ASSERT_TRUE(test::chooseContextMenuItem(minutes->viewport(), QPoint(20, 10), QStringLiteral("지난 날")));
    ASSERT_EQ(daysWindows().size(), 1);
    EXPECT_EQ(daysWindows()[0]->code(), kCode);

    WatchListWindow* watch = m_main->openWatchListWindow();
    auto* field = control<QLineEdit>(*watch, "codeField");
    QTest::keyClicks(field, QStringLiteral("000660"));
    QTest::mouseClick(control<QPushButton>(*watch, "addButton"), Qt::LeftButton);
    auto* list = control<StringGrid>(*watch, "stockGrid");
    // Right-clicked on the stock's row: that stock; below the rows: none.
    const QPoint row = list->visualRect(list->model()->index(1, 0)).center();
    ASSERT_TRUE(test::chooseContextMenuItem(list->viewport(), row, QStringLiteral("지난 날")));
    ASSERT_EQ(daysWindows().size(), 2);
    EXPECT_EQ(daysWindows()[1]->code(), QStringLiteral("000660"));
    // A point 100 pixels below that row: the menu item is still chosen, but no third window may
    // open.
    ASSERT_TRUE(
        test::chooseContextMenuItem(list->viewport(), row + QPoint(0, 100), QStringLiteral("지난 날")));
    EXPECT_EQ(daysWindows().size(), 2);
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// The member lifts the small balances with the square root scale: the cells
// are painted on it, the legend says so, and the next window opens on it.
TEST_F(StockDaysWindowTest, TheChosenColourScalePaintsTheCellsAndIsRemembered) {
    StockDaysWindow* window = openFromCodeField();
    ASSERT_NE(window, nullptr);
    auto* map = control<StockHeatMap>(*window, "heatMap");
    ASSERT_TRUE(waitUntil([map] { return map->days().size() == kKeptDays; }));
    auto* scale = control<QComboBox>(*window, "scaleBox");
    ASSERT_EQ(scale->currentText(), QStringLiteral("선형 눈금"));
    // The scale's top value over the days the map shows; heatColour uses it to predict each cell's
    // colour.
    const qint64 largest = heatScale(map->days(), map->shownDays());
    const auto cellColour = [map](int row, int minuteIndex) {
        // Renders the map into an image and reads the pixel at the cell centre, so the test checks
        // what is painted rather than a stored value.
        const QColor colour = map->grab().toImage().pixelColor(map->cellCentre(row, minuteIndex));
        return Rgb{colour.red(), colour.green(), colour.blue()};
    };
    // The oldest day's 09:05: 10 − 5, small beside the newest day's 34 − 0.
    const int oldest = kKeptDays - 1;
    EXPECT_EQ(cellColour(oldest, 5), heatColour(5, largest, ColourScale::Linear));

    scale->setFocus();
    // Key_Down moves to the next scale; the assert confirms it is the square-root one.
    QTest::keyClick(scale, Qt::Key_Down);
    ASSERT_EQ(scale->currentText(), QStringLiteral("제곱근 눈금"));
    EXPECT_EQ(map->colourScale(), ColourScale::SquareRoot);
    EXPECT_EQ(cellColour(oldest, 5), heatColour(5, largest, ColourScale::SquareRoot));
    // Guards the test itself: if both scales gave the same colour for 5, the pixel checks could
    // not tell them apart.
    EXPECT_NE(heatColour(5, largest, ColourScale::SquareRoot), heatColour(5, largest, ColourScale::Linear));
    window->close();
    // Waits until the closed window leaves the live-window list, so the next open builds a new
    // window that must read the remembered scale.
    ASSERT_TRUE(waitUntil([this] { return daysWindows().isEmpty(); }));

    StockDaysWindow* again = openFromCodeField();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(control<QComboBox>(*again, "scaleBox")->currentText(), QStringLiteral("제곱근 눈금"));
    EXPECT_EQ(control<StockHeatMap>(*again, "heatMap")->colourScale(), ColourScale::SquareRoot);
    // No message was shown to the member at any point in the test.
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

} // namespace
} // namespace vantorel
