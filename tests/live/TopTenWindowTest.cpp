/*
 * Tests the top-ten window as opened from the main window's "Top Real" button, driving it through
 * the main window's own controls. The fixture builds an AppContext from recording messages, a
 * settable clock, a temporary program folder and a default Config. It types the buy and sell file
 * names, clicks the top-ten button and takes the one live window it opens. Tests write snapshots
 * into the data folder and click load and result buttons to make new results. After "조회" the
 * window refreshes when the main window's result count passes the count it has seen, which
 * refreshed() waits for.
 */
#include "live/TopTenWindow.h"
#include "Envelope.h"
#include "common/StringGrid.h"
#include "live/StockWindow.h"
#include "mainwindow/MainWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/SettableClock.h"
#include "support/Snapshots.h"
#include "support/Typing.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace vantorel {
namespace {

using test::waitUntil;

// Stock lines of 09:00: code, name, count.
QByteArray snapshot(QList<QByteArray> stocks) {
    for (QByteArray& s : stocks)
        s.prepend("090000,");
    return test::snapshotFile(stocks);
}

// Column 0 of each row after the heading.
QStringList codesOf(const TextGrid& list) {
    QStringList codes;
    for (int r = 1; r < list.rowCount(); ++r)
        codes << list.cell(0, r);
    return codes;
}

// A top-10 window opened from the main window's "Top Real", following the
// results the member builds there with "소스2" and "결과".
class TopRealWindow : public ::testing::Test {
protected:
    // The clock is fixed so that every run sees the same time. The data folder must exist before
    // addFile writes into it, and the file fields hold the names that the load buttons will later
    // read.
    void SetUp() override {
        m_clock.set(QDateTime(QDate(2025, 7, 1), QTime(10, 15)));
        m_context = std::make_unique<AppContext>(
            AppContext{m_messages, m_clock, ProgramFolder(m_dir.path()), Config{}});
        ASSERT_TRUE(QDir().mkpath(m_context->folder.dataFolder()));
        m_main = std::make_unique<MainWindow>(*m_context);
        m_main->show();
        QTest::keyClicks(test::control<QLineEdit>(*m_main, "buyFileField"), QStringLiteral("B.dat"));
        QTest::keyClicks(test::control<QLineEdit>(*m_main, "sellFileField"), QStringLiteral("S.dat"));
        clickMain("topTenButton");
        ASSERT_EQ(m_main->liveWindows().size(), 1);
        // The top-ten button must have opened exactly one window, and it must be a TopTenWindow;
        // the main window keeps it in its live windows.
        m_top = dynamic_cast<TopTenWindow*>(m_main->liveWindows()[0]);
        ASSERT_NE(m_top, nullptr);
    }

    void clickMain(const char* button) {
        QTest::mouseClick(test::control<QPushButton>(*m_main, button), Qt::LeftButton);
    }
    // Looks up a child control of the top-ten window by object name.
    template <typename T> T* control(const char* name) const { return test::control<T>(*m_top, name); }
    StringGrid* buyGrid() const { return control<StringGrid>("buyGrid"); }
    StringGrid* sellGrid() const { return control<StringGrid>("sellGrid"); }
    QComboBox* conditionBox() const { return control<QComboBox>("conditionBox"); }
    QString riseLog() const { return control<QPlainTextEdit>("riseLog")->toPlainText(); }
    QString fallLog() const { return control<QPlainTextEdit>("fallLog")->toPlainText(); }
    QToolButton* widthButton() const { return control<QToolButton>("widthButton"); }

    // Writes into the data folder of the program folder. Its ASSERT only ends this helper, not the
    // calling test.
    void addFile(const QString& name, const QByteArray& bytes) {
        QFile f(QDir(m_context->folder.dataFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The member loads both snapshots and builds the result.
    void showResult(const QList<QByteArray>& buy, const QList<QByteArray>& sell) {
        addFile(QStringLiteral("B.dat"), snapshot(buy));
        addFile(QStringLiteral("S.dat"), snapshot(sell));
        clickMain("buyLoadButton");
        clickMain("sellLoadButton");
        clickMain("resultButton");
    }
    // K L M N P Q: 매수합 9, 5, 4, -3, -4, -8.
    void showSixStocks(int k = 9, int q = 8) {
        showResult({"K,케이," + QByteArray::number(k), "L,엘,7", "M,엠,4", "P,피,2"},
                   {"L,엘,2", "N,엔,3", "P,피,6", "Q,큐," + QByteArray::number(q)});
    }
    void query() { QTest::mouseClick(control<QPushButton>("queryButton"), Qt::LeftButton); }
    // Waits for the refresh that the result counter's change brings.
    bool refreshed() {
        return waitUntil([&] { return m_top->seenResultCount() == m_main->results().count(); });
    }
    // The model index takes the row first, unlike the grid's (column, row) order.
    static QPoint cellCentre(StringGrid* grid, int column, int row) {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    static QString codeOf(StockWindow* window) {
        return test::control<QLineEdit>(*window, "codeField")->text();
    }
    // Stock windows opened by double-clicks show up among the main window's live windows, mixed
    // with the top-ten window.
    QList<StockWindow*> stockWindows() const {
        QList<StockWindow*> windows;
        for (QWidget* w : m_main->liveWindows()) {
            if (auto* one = dynamic_cast<StockWindow*>(w))
                windows << one;
        }
        return windows;
    }

    // Members are destroyed in reverse order, so the main window goes before the context, the
    // clock, the messages and the folder it uses.
    QTemporaryDir m_dir;
    test::RecordingMessages m_messages;
    test::SettableClock m_clock;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    // Not owned here; it is found through the main window's live windows.
    TopTenWindow* m_top = nullptr;
};

// Each column is one pixel wider than the width listed. Before any refresh the grids hold only a
// heading row whose cells are empty.
TEST_F(TopRealWindow, OpensAtTenTenWithItsControlsAndNothingToShow) {
    EXPECT_EQ(m_top->windowTitle(), QStringLiteral("Top Real 10"));
    EXPECT_EQ(m_top->size(), QSize(884, 384));
    EXPECT_EQ(m_top->pos(), QPoint(10, 10));
    EXPECT_EQ(conditionBox()->count(), 2);
    EXPECT_EQ(conditionBox()->itemText(0), QStringLiteral("매수 0 or 매도 0"));
    EXPECT_EQ(conditionBox()->itemText(1), QStringLiteral("매수 매도 상위"));
    EXPECT_EQ(conditionBox()->currentIndex(), 0);
    EXPECT_EQ(control<QPushButton>("queryButton")->text(), QStringLiteral("조회"));
    EXPECT_EQ(control<QLabel>("buyPanel")->text(), QStringLiteral("매수"));
    EXPECT_EQ(control<QLabel>("sellPanel")->text(), QStringLiteral("매도"));
    EXPECT_EQ(control<QLineEdit>("riseThresholdField")->text(), QStringLiteral("2"));
    EXPECT_EQ(control<QLineEdit>("fallThresholdField")->text(), QStringLiteral("2"));
    EXPECT_TRUE(control<QPlainTextEdit>("riseLog")->isReadOnly());
    EXPECT_TRUE(control<QPlainTextEdit>("fallLog")->isReadOnly());
    EXPECT_FALSE(widthButton()->icon().isNull());
    for (StringGrid* grid : {buyGrid(), sellGrid()}) {
        const int widths[] = {56, 60, 54, 53, 47};
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(grid->columnWidth(c), widths[c] + 1);
        EXPECT_EQ(grid->grid().rowCount(), 1);
    }
    EXPECT_FALSE(m_top->isFollowing());
    EXPECT_EQ(m_top->seenResultCount(), 0);
    EXPECT_EQ(m_top->selectedBuyRow(), 0);
    EXPECT_EQ(m_top->selectedSellRow(), 0);

    // A result before "조회" is not followed.
    showSixStocks();
    test::spin(300);
    EXPECT_EQ(buyGrid()->grid().row(0), QStringList(5));
    EXPECT_TRUE(riseLog().isEmpty());
}

TEST_F(TopRealWindow, FollowsEachNewResultAfterTheQuery) {
    // Before any result, "조회" waits for one; a reset table has no rows to show.
    query();
    EXPECT_TRUE(m_top->isFollowing());
    clickMain("resetButton");
    test::spin(300);
    EXPECT_EQ(buyGrid()->grid().rowCount(), 1);

    showSixStocks();
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(codesOf(buyGrid()->grid()), (QStringList{QStringLiteral("K"), QStringLiteral("M")}));
    EXPECT_EQ(codesOf(sellGrid()->grid()), (QStringList{QStringLiteral("Q"), QStringLiteral("N")}));
    EXPECT_EQ(buyGrid()->grid().cell(4, 0), QStringLiteral("매수합"));
    // Each log shows the lines of the last refresh, one per line and in list order, so the fall
    // log starts with Q.
    EXPECT_EQ(riseLog(), QStringLiteral("K (케이): +9\nM (엠): +4"));
    EXPECT_EQ(fallLog(), QStringLiteral("Q (큐): -8\nN (엔): -3"));
    // Every code is new at the first refresh.
    EXPECT_EQ(buyGrid()->lookOf(0, 1), CellLook(kRed, kWhite));
    EXPECT_EQ(sellGrid()->lookOf(0, 2), CellLook(kPureBlue, kWhite));
    EXPECT_EQ(buyGrid()->lookOf(0, 0), CellLook(kWhite, kRed, true));
    EXPECT_EQ(sellGrid()->lookOf(2, 0), CellLook(kWhite, kPureBlue, true));
    EXPECT_EQ(buyGrid()->lookOf(1, 1), CellLook(kWhite, kBlack));

    // K up by 3, Q down by 3: one line each, and no code is new any more.
    showSixStocks(12, 11);
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(riseLog(), QStringLiteral("K (케이): +3"));
    EXPECT_EQ(fallLog(), QStringLiteral("Q (큐): -3"));
    EXPECT_EQ(buyGrid()->lookOf(0, 1), CellLook(kWhite, kBlack));

    // A buy threshold that is no number: no buy-side lines, the lists all the same.
    auto* riseThreshold = control<QLineEdit>("riseThresholdField");
    riseThreshold->selectAll();
    QTest::keyClicks(riseThreshold, QStringLiteral("abc"));
    showSixStocks(20, 14);
    ASSERT_TRUE(refreshed());
    EXPECT_TRUE(riseLog().isEmpty());
    EXPECT_EQ(fallLog(), QStringLiteral("Q (큐): -3"));
    EXPECT_EQ(buyGrid()->grid().cell(4, 1), QStringLiteral("20"));

    // No new result: nothing refreshes, even when the table changes under it.
    clickMain("resetButton");
    test::spin(300);
    EXPECT_EQ(buyGrid()->grid().cell(4, 1), QStringLiteral("20"));
}

// Changing the condition blanks every cell of both lists at once, heading included, keeping the
// heading plus two rows. The logs keep their lines, and no refresh follows until the next "조회" or
// result.
TEST_F(TopRealWindow, ChangingTheConditionEmptiesTheListsUntilTheNextRefresh) {
    showSixStocks();
    query();
    ASSERT_TRUE(refreshed());
    const QString lines = riseLog();

    conditionBox()->setFocus();
    QTest::keyClick(conditionBox(), Qt::Key_Down);
    ASSERT_EQ(conditionBox()->currentIndex(), 1);
    for (StringGrid* grid : {buyGrid(), sellGrid()}) {
        EXPECT_EQ(grid->grid().rowCount(), 3);
        for (int r = 0; r < grid->grid().rowCount(); ++r)
            EXPECT_EQ(grid->grid().row(r), QStringList(5));
    }
    EXPECT_EQ(riseLog(), lines);
    test::spin(300);
    EXPECT_EQ(buyGrid()->grid().row(1), QStringList(5));

    // "조회" refreshes by the new condition, every code new again.
    query();
    // No new result has been made, so seenResultCount already matches and refreshed() would pass
    // at once; the test waits for the seven rows of the both-ends lists instead.
    ASSERT_TRUE(waitUntil([&] { return buyGrid()->grid().rowCount() == 7; }));
    EXPECT_EQ(codesOf(sellGrid()->grid()),
              (QStringList{QStringLiteral("Q"), QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("M"),
                           QStringLiteral("L"), QStringLiteral("K")}));
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(buyGrid()->lookOf(0, r), CellLook(kRed, kWhite)) << r;

    // And back by keyboard: the next result fills the lists by condition 0.
    QTest::keyClick(conditionBox(), Qt::Key_Up);
    ASSERT_EQ(conditionBox()->currentIndex(), 0);
    EXPECT_EQ(sellGrid()->grid().row(1), QStringList(5));
    clickMain("resultButton");
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(codesOf(sellGrid()->grid()), (QStringList{QStringLiteral("Q"), QStringLiteral("N")}));
}

// A double-click selects the row and opens a stock window for that row's code. Column 1 of buy row
// 2 is M's name cell, and column 0 of sell row 1 is Q.
TEST_F(TopRealWindow, ADoubleClickOnAStockOpensItsWindow) {
    showSixStocks();
    query();
    ASSERT_TRUE(refreshed());

    test::doubleClick(buyGrid()->viewport(), cellCentre(buyGrid(), 1, 2));
    ASSERT_TRUE(waitUntil([&] { return stockWindows().size() == 1; }));
    EXPECT_EQ(m_top->selectedBuyRow(), 2);
    EXPECT_EQ(codeOf(stockWindows()[0]), QStringLiteral("M"));
    EXPECT_TRUE(stockWindows()[0]->isVisible());

    test::doubleClick(sellGrid()->viewport(), cellCentre(sellGrid(), 0, 1));
    ASSERT_TRUE(waitUntil([&] { return stockWindows().size() == 2; }));
    EXPECT_EQ(m_top->selectedSellRow(), 1);
    EXPECT_EQ(codeOf(stockWindows()[1]), QStringLiteral("Q"));

    // The heading row and an emptied row open nothing.
    test::doubleClick(buyGrid()->viewport(), cellCentre(buyGrid(), 0, 0));
    test::spin(100);
    EXPECT_EQ(m_top->selectedBuyRow(), 0);
    QTest::keyClick(conditionBox(), Qt::Key_Down);
    test::doubleClick(sellGrid()->viewport(), cellCentre(sellGrid(), 0, 2));
    test::spin(100);
    EXPECT_EQ(m_top->selectedSellRow(), 2);
    EXPECT_EQ(stockWindows().size(), 2);
}

// The narrow window is 300 pixels narrower at the same height, with the threshold field and logs
// moved past its right edge and hidden. The sell grid stays inside, the button's icon differs
// between the two states, and a second click restores 884.
TEST_F(TopRealWindow, TheWidthButtonHidesAndShowsTheChangeLines) {
    QTest::mouseClick(widthButton(), Qt::LeftButton);
    EXPECT_EQ(m_top->width(), 584);
    EXPECT_EQ(m_top->height(), 384);
    // Beyond the narrow window's edge, where their panel was, and hidden.
    for (QWidget* line : {static_cast<QWidget*>(control<QLineEdit>("riseThresholdField")),
                          static_cast<QWidget*>(control<QPlainTextEdit>("fallLog"))}) {
        EXPECT_GE(line->mapTo(m_top, QPoint(0, 0)).x(), m_top->width());
        EXPECT_FALSE(line->isVisible());
    }
    EXPECT_LT(sellGrid()->geometry().right(), m_top->width());
    const QImage narrow = widthButton()->icon().pixmap(20).toImage();
    QTest::mouseClick(widthButton(), Qt::LeftButton);
    EXPECT_EQ(m_top->width(), 884);
    EXPECT_NE(widthButton()->icon().pixmap(20).toImage(), narrow);
}

// The QPointer becomes null once the window is freed, and the main window drops it from its live
// windows. A later result then shows no message, which means nothing tried to refresh the closed
// window.
TEST_F(TopRealWindow, ClosingFreesTheWindowAndEndsItsRefresh) {
    query();
    QPointer<TopTenWindow> top = m_top;
    top->close();
    ASSERT_TRUE(waitUntil([&] { return top.isNull(); }));
    EXPECT_TRUE(m_main->liveWindows().isEmpty());
    // The main window's next result finds no window to refresh.
    showSixStocks();
    test::spin(200);
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

} // namespace
} // namespace vantorel
