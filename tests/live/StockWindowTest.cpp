#include "live/StockWindow.h"
#include "Envelope.h"
#include "common/StringGrid.h"
#include "live/DayIndex.h"
#include "live/StockChart.h"
#include "live/StockCompleter.h"
#include "snapshots/Frames.h"
#include "snapshots/TransferWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedServer.h"
#include "support/SettableClock.h"
#include "support/Snapshots.h"
#include "support/Typing.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace vantorel {
namespace {

using test::waitUntil;

QDateTime at(int h, int m, int s = 0) {
    return QDateTime(QDate(2025, 7, 1), QTime(h, m, s));
}

// A single-stock window over a data folder, with a real transfer window whose
// server records what it is asked for.
class SingleStockWindow : public ::testing::Test {
protected:
    void SetUp() override {
        m_context = std::make_unique<AppContext>(
            AppContext{m_messages, m_clock, ProgramFolder(m_dir.path()),
                       Config{{}, QStringLiteral("127.0.0.1"), m_server.port()}});
        ASSERT_TRUE(QDir().mkpath(m_context->folder.dataFolder()));
        m_index = std::make_unique<DayIndex>(m_context->folder.dataFolder());
        m_transfer = std::make_unique<TransferWindow>(*m_context);
        ASSERT_TRUE(waitUntil([&] { return m_transfer->engine().isConnected() && m_server.hasClient(); }));
        m_window = std::make_unique<StockWindow>(*m_context, *m_index, m_transfer.get());
        m_window->show();
    }

    // Both files of the minute, the stock with these counts.
    void putMinute(int h, int m, int buy, int sell) {
        const QString stem = at(h, m).toString(QStringLiteral("yyyyMMdd_HHmm"));
        put(QLatin1Char('B') + stem + QStringLiteral(".dat"), buy);
        put(QLatin1Char('S') + stem + QStringLiteral(".dat"), sell);
    }
    void put(const QString& name, int count) {
        QFile f(QDir(m_context->folder.dataFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dataserver::encodeEnvelope("Time,Stock Code,Stock Name,Occurrences\r\n090000,111111,가,9\r\n"
                                           "090000,005930,삼성전자," +
                                           QByteArray::number(count) + "\r\n"));
    }
    template <typename T> T* control(const char* name) const { return test::control<T>(*m_window, name); }
    QLineEdit* codeField() const { return control<QLineEdit>("codeField"); }
    StringGrid* minuteGrid() const { return control<StringGrid>("minuteGrid"); }
    QTimer* refreshTimer() const { return control<QTimer>("refreshTimer"); }
    StockChart* chartView() const { return control<StockChart>("chartView"); }
    void typeCode(const QString& code) {
        codeField()->selectAll();
        QTest::keyClicks(codeField(), code);
    }
    const TextGrid& grid() const { return minuteGrid()->grid(); }
    // The day's stocks from a buy file of 08:59 (the lines' stocks), the window
    // active and its code field ready to be typed over: the field's offer list.
    QAbstractItemView* offersOver(const QList<QByteArray>& lines) {
        QFile f(QDir(m_context->folder.dataFolder()).filePath(QStringLiteral("B20250701_0859.dat")));
        if (!f.open(QIODevice::WriteOnly))
            return nullptr;
        f.write(test::snapshotFile(lines));
        f.close();
        m_index->updateAll();
        m_index->waitForIdle();
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return nullptr;
        codeField()->setFocus();
        codeField()->selectAll();
        return m_window->findChild<StockCompleter*>()->popup();
    }
    QStringList requested() const {
        QStringList names;
        const QByteArray bytes = m_server.received();
        for (qsizetype i = 0; i + frames::kRequestSize <= bytes.size(); i += frames::kRequestSize)
            names << frames::nameFromField(
                QByteArrayView(bytes).sliced(i + frames::kHeaderSize, frames::kNameSize));
        return names;
    }

    QTemporaryDir m_dir;
    test::ScriptedServer m_server;
    test::RecordingMessages m_messages;
    test::SettableClock m_clock{at(10, 5, 30)};
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<DayIndex> m_index;
    std::unique_ptr<TransferWindow> m_transfer;
    std::unique_ptr<StockWindow> m_window;
};

TEST_F(SingleStockWindow, AQueryListsTheDayAndTheLiveRefreshAppendsEachNewMinute) {
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("실시간 종목상황"));
    EXPECT_EQ(m_window->size(), QSize(311, 441));
    EXPECT_EQ(codeField()->text(), QStringLiteral("000000"));
    for (QTime t(9, 0); t <= QTime(10, 5); t = t.addSecs(60)) {
        if (t != QTime(9, 1))
            putMinute(t.hour(), t.minute(), 2 + t.minute() % 3, 1);
    }

    // Five characters: nothing happens.
    typeCode(QStringLiteral("00593"));
    QTest::keyClick(codeField(), Qt::Key_Return);
    test::spin(200);
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_TRUE(requested().isEmpty());

    // The live refresh waits until the query's own rows have been looked at.
    refreshTimer()->stop();
    typeCode(QStringLiteral("005930"));
    QTest::keyClick(codeField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_window->isFollowing(); }));
    // 09:00 to 10:05 without 09:01, the last minute's row last.
    ASSERT_EQ(grid().rowCount(), 1 + 65);
    EXPECT_EQ(grid().cell(0, 1), QStringLiteral("09 : 00"));
    EXPECT_EQ(grid().cell(0, 2), QStringLiteral("09 : 02"));
    EXPECT_EQ(grid().row(65), (QStringList{QStringLiteral("10 : 05"), QStringLiteral("4"),
                                           QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(control<QLabel>("stockNameLabel")->text(), QStringLiteral("삼성전자"));
    EXPECT_EQ(minuteGrid()->topRow(), 66 - 14);
    ASSERT_TRUE(waitUntil([&] { return requested().size() == 2; }));
    EXPECT_EQ(requested(),
              (QStringList{QStringLiteral("B20250701_0901.dat"), QStringLiteral("S20250701_0901.dat")}));

    // The first tick writes the minute again and opens the waiting row.
    refreshTimer()->start();
    ASSERT_TRUE(waitUntil([&] { return grid().rowCount() == 67; }));
    EXPECT_EQ(grid().cell(0, 65), QStringLiteral("10 : 05"));
    EXPECT_EQ(grid().row(66), QStringList(4));

    // 10:06 arrives: its row, coloured against the row before (buy up, sell same).
    m_clock.set(at(10, 6, 2));
    putMinute(10, 6, 9, 1);
    ASSERT_TRUE(waitUntil([&] { return grid().rowCount() == 68; }));
    EXPECT_EQ(grid().row(66), (QStringList{QStringLiteral("10 : 06"), QStringLiteral("9"),
                                           QStringLiteral("1"), QStringLiteral("8")}));
    EXPECT_EQ(minuteGrid()->colourOf(0, 66), kBuyPink);
    EXPECT_EQ(minuteGrid()->topRow(), 68 - 14);

    // A character typed into the code stops the refresh.
    QTest::keyClick(codeField(), Qt::Key_Backspace);
    m_clock.set(at(10, 7, 2));
    putMinute(10, 7, 9, 5);
    test::spin(300);
    EXPECT_EQ(grid().rowCount(), 68);
    EXPECT_FALSE(m_window->isFollowing());

    // The chart beside the grid, one point a minute.
    auto* chartButton = control<QPushButton>("chartButton");
    EXPECT_FALSE(chartView()->isVisible());
    QTest::mouseClick(chartButton, Qt::LeftButton);
    EXPECT_TRUE(chartView()->isVisible());
    EXPECT_GT(m_window->width(), 311 + 300);
    EXPECT_EQ(chartView()->minutes().size(), 66);
    EXPECT_EQ(chartView()->minutes().last().time, QTime(10, 6));
    EXPECT_EQ(chartView()->timeLabels().first(), QStringLiteral("09:00"));
    EXPECT_EQ(chartView()->timeLabels().last(), QStringLiteral("10:06"));
    QTest::mouseClick(chartButton, Qt::LeftButton);
    EXPECT_EQ(m_window->size(), QSize(311, 441));
}

// The count axis reads whole numbers, each once, for small counts as for large.
TEST_F(SingleStockWindow, TheChartsCountAxisNeverRepeatsALabel) {
    QTest::mouseClick(control<QPushButton>("chartButton"), Qt::LeftButton);
    const auto countLabels = [&] { return chartView()->countLabels(); };
    const struct {
        int buy;
        int sell;
    } days[] = {{1, 0}, {3, 1}, {0, 7}, {1234, 17}};
    for (const auto& day : days) {
        for (int m = 0; m < 5; ++m)
            putMinute(9, m, day.buy, day.sell);
        typeCode(QStringLiteral("005930"));
        QTest::keyClick(codeField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return m_window->isFollowing(); }));
        QApplication::processEvents();
        const QStringList labels = countLabels();
        EXPECT_GE(labels.size(), 2) << day.buy << " " << day.sell;
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
            << day.buy << " " << day.sell << ": " << labels.join(u' ').toStdString();
    }
}

// Tab and Shift+Tab move the focus as everywhere else (Qt gives them the text
// "\t"); only a key that types into the code ends the live refresh.
TEST_F(SingleStockWindow, TabbingOutOfTheCodeKeepsTheLiveRefresh) {
    m_window->show();
    for (QTime t(9, 0); t <= QTime(10, 5); t = t.addSecs(60))
        putMinute(t.hour(), t.minute(), 2, 1);
    typeCode(QStringLiteral("005930"));
    QTest::keyClick(codeField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_window->isFollowing(); }));

    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers{}},
          std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers{Qt::ShiftModifier}}}) {
        codeField()->setFocus();
        QTest::keyClick(codeField(), key, modifiers);
        EXPECT_TRUE(m_window->isFollowing()) << key;
    }
    m_clock.set(at(10, 6, 2));
    putMinute(10, 6, 9, 1);
    ASSERT_TRUE(
        waitUntil([&] { return grid().cell(0, grid().rowCount() - 2) == QStringLiteral("10 : 06"); }));

    QTest::keyClick(codeField(), Qt::Key_1);
    EXPECT_FALSE(m_window->isFollowing());
}

TEST_F(SingleStockWindow, BeforeTheOpeningTheQueryWaitsForNineOClock) {
    m_clock.set(at(8, 30));
    typeCode(QStringLiteral("005930"));
    QTest::mouseClick(control<QPushButton>("queryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_window->isFollowing(); }));
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(grid().row(0), (QStringList{QStringLiteral("시간"), QStringLiteral("매수"),
                                          QStringLiteral("매도"), QStringLiteral("총매수")}));

    m_clock.set(at(9, 0, 1));
    putMinute(9, 0, 5, 0);
    ASSERT_TRUE(waitUntil([&] { return grid().rowCount() == 3; }));
    EXPECT_EQ(grid().row(1), (QStringList{QStringLiteral("09 : 00"), QStringLiteral("5"), QStringLiteral("0"),
                                          QStringLiteral("5")}));
    EXPECT_EQ(grid().row(2), QStringList(4));
}

// Keys as the keyboard delivers them: to the offers' list while it shows
// (the completer hands them on to the field), otherwise to the focus.
// (QTest::keyClicks cannot type Hangul: key presses that carry the text.)
void press(Qt::Key key) {
    QTest::keyClick(test::keyboardTarget(), key);
}
void type(const QString& text) {
    for (const QChar c : text)
        test::typeText(test::keyboardTarget(), QString(c));
}

QStringList shownOffers(QAbstractItemView* list) {
    QStringList rows;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        rows << list->model()->index(r, 0).data().toString();
    return rows;
}

// More offers than the list shows: ten whole rows, not the top of an eleventh.
TEST_F(SingleStockWindow, TheOffersShowTenWholeRows) {
    QList<QByteArray> lines;
    for (int i = 0; i < 15; ++i)
        lines << QStringLiteral("085900,0050%1,삼성%1,1").arg(i + 10).toUtf8();
    QAbstractItemView* list = offersOver(lines);
    ASSERT_TRUE(list);
    type(QStringLiteral("0050"));
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(shownOffers(list).size(), 15);
    QWidget* rows = list->viewport();
    EXPECT_EQ(list->indexAt(QPoint(1, 0)).row(), 0);
    EXPECT_EQ(list->indexAt(QPoint(1, rows->height() - 1)).row(), 9);
    EXPECT_EQ(list->visualRect(list->model()->index(9, 0)).bottom(), rows->height() - 1);
}

TEST_F(SingleStockWindow, TheCodeFieldOffersTheDaysStocksAndTakesTheChosenCode) {
    for (QTime t(9, 0); t <= QTime(10, 5); t = t.addSecs(60))
        putMinute(t.hour(), t.minute(), 3, 1);
    QAbstractItemView* list = offersOver({"085900,005930,삼성전자,1", "085900,005935,삼성전자우,1",
                                          "085900,009150,삼성전기,1", "085900,000660,SK하이닉스,1"});
    ASSERT_TRUE(list);

    // Initials from the input method, one commit each.
    for (const QString& initial : {QStringLiteral("ㅅ"), QStringLiteral("ㅅ"), QStringLiteral("ㅈ")})
        test::commitText(codeField(), initial);
    EXPECT_EQ(codeField()->text(), QStringLiteral("ㅅㅅㅈ"));
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(shownOffers(list),
              (QStringList{QStringLiteral("005930  삼성전자"), QStringLiteral("005935  삼성전자우"),
                           QStringLiteral("009150  삼성전기")}));
    // Wider than the field, each offer whole.
    EXPECT_GT(list->width(), codeField()->width());
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    // The composition counts before it is committed.
    QInputMethodEvent composing(QStringLiteral("ㄱ"), {});
    QApplication::sendEvent(codeField(), &composing);
    ASSERT_TRUE(waitUntil([&] { return shownOffers(list).size() == 1; }));
    EXPECT_EQ(shownOffers(list), QStringList{QStringLiteral("009150  삼성전기")});
    test::commitText(codeField(), QStringLiteral("ㅈ"));
    EXPECT_EQ(shownOffers(list),
              (QStringList{QStringLiteral("005930  삼성전자"), QStringLiteral("005935  삼성전자우")}));

    // Down, Down, Enter: the second offer's code, the list closed, nothing queried.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(codeField()->text(), QStringLiteral("005935"));
    EXPECT_FALSE(list->isVisible());
    test::spin(50);
    EXPECT_FALSE(m_window->isFollowing());
    EXPECT_TRUE(requested().isEmpty());

    // Hangul typed as keys, a syllable and an initial; a click on an offer.
    codeField()->selectAll();
    type(QStringLiteral("삼ㅅㅈㅈ"));
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(shownOffers(list).size(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(codeField()->text(), QStringLiteral("005930"));
    EXPECT_FALSE(list->isVisible());
    // Enter then runs the query, as a typed code's Enter does.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_window->isFollowing(); }));
    EXPECT_EQ(control<QLabel>("stockNameLabel")->text(), QStringLiteral("삼성전자"));

    // Typing while the offers show ends the live refresh, as any typing does;
    // Enter on a code typed whole runs at once, the list open or not.
    codeField()->selectAll();
    type(QStringLiteral("00593"));
    ASSERT_TRUE(list->isVisible());
    EXPECT_FALSE(m_window->isFollowing());
    type(QStringLiteral("0"));
    press(Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    ASSERT_TRUE(waitUntil([&] { return m_window->isFollowing(); }));

    // Latin letters of a name; the keypad's Enter chooses as Return does.
    codeField()->selectAll();
    type(QStringLiteral("SK"));
    ASSERT_TRUE(list->isVisible());
    press(Qt::Key_Down);
    press(Qt::Key_Enter);
    EXPECT_EQ(codeField()->text(), QStringLiteral("000660"));
}

} // namespace
} // namespace vantorel
