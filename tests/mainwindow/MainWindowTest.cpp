#include "mainwindow/MainWindow.h"
#include "DataServerProcess.h"
#include "Envelope.h"
#include "common/StringGrid.h"
#include "common/WindowLayout.h"
#include "live/DayIndex.h"
#include "live/StockChart.h"
#include "live/StockCompleter.h"
#include "live/StockWindow.h"
#include "live/TopTenWindow.h"
#include "snapshots/SnapshotArrivals.h"
#include "snapshots/TransferWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/Menus.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/SettableClock.h"
#include "support/Snapshots.h"
#include "support/ToolProcess.h"
#include "support/Typing.h"
#include "support/Workbook.h"
#include "watch/WatchListWindow.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace vantorel {
namespace {

using test::waitUntil;

QDateTime at(int h, int m, int s = 0) {
    return QDateTime(QDate(2025, 7, 1), QTime(h, m, s));
}

// A minute as the pickers show it, Korea's reading whatever the machine's zone.
QDateTime shown(int h, int m) {
    return QDateTime(QDate(2025, 7, 1), QTime(h, m), QTimeZone::utc());
}

// Counts the paint events a widget gets: what the member sees change.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The main window with a real transfer window, against a synthetic data server
// whose clock stands at 10:30 on 1 July 2025.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_clock.set(at(10, 15, 20));
        m_context = std::make_unique<AppContext>(
            AppContext{m_messages, m_clock, ProgramFolder(m_dir.path()),
                       Config{{}, QStringLiteral("127.0.0.1"), m_server.port()}});
        m_main = std::make_unique<MainWindow>(*m_context);
        m_transfer = std::make_unique<TransferWindow>(*m_context);
        m_main->attachTransferWindow(m_transfer.get());
        ASSERT_TRUE(waitUntil([&] { return m_transfer->engine().isConnected(); }));
    }

    QString dataFile(const QString& name) const {
        return QDir(m_context->folder.dataFolder()).filePath(name);
    }
    void addFile(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(m_context->folder.dataFolder()));
        QFile f(dataFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contentOf(const QString& name) const {
        QFile f(dataFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    template <typename T> T* control(const char* name) const { return test::control<T>(*m_main, name); }
    StringGrid* grid(const char* name) const { return control<StringGrid>(name); }
    QDateTimeEdit* picker(const char* name) const { return control<QDateTimeEdit>(name); }
    QLineEdit* field(const char* name) const { return control<QLineEdit>(name); }
    void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    // Replaces the field's text as the member does: all of it selected, then typed over.
    void type(const char* name, const QString& text) { test::retypeText(field(name), text); }
    // On its indicator: the button takes clicks on its indicator and caption only.
    void choose(const char* radioButton) {
        QTest::mouseClick(control<QRadioButton>(radioButton), Qt::LeftButton, {}, QPoint(6, 9));
    }
    qint32 resultCount() const { return m_main->results().count(); }
    // The main window of the next run, after this one's end.
    void reopen() {
        m_main.reset();
        m_main = std::make_unique<MainWindow>(*m_context);
        m_main->attachTransferWindow(m_transfer.get());
        m_main->show();
    }
    static QString codeOf(QWidget* stockWindow) {
        return test::control<QLineEdit>(*stockWindow, "codeField")->text();
    }
    // Where the member points at a cell of a grid.
    static QPoint cellCentre(StringGrid* grid, int column, int row) {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    static void clickCell(StringGrid* grid, int column, int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, column, row));
        test::spin(10);
    }
    // Buy and sell snapshots of three stocks each, loaded and compared.
    void showResult() {
        addFile(QStringLiteral("B.dat"),
                test::snapshotFile({"090000,111111,가,1", "090000,222222,나,9", "090000,333333,다,4"}));
        addFile(QStringLiteral("S.dat"),
                test::snapshotFile({"090000,111111,가,2", "090000,222222,나,1", "090000,444444,라,7"}));
        m_main->show();
        QTest::keyClicks(field("buyFileField"), QStringLiteral("B.dat"));
        QTest::keyClicks(field("sellFileField"), QStringLiteral("S.dat"));
        click("buyLoadButton");
        click("sellLoadButton");
        click("resultButton");
    }
    QStringList resultCodes() const {
        QStringList codes;
        const TextGrid& result = m_main->results().grid();
        for (int r = 1; r < result.rowCount(); ++r)
            codes << result.cell(0, r);
        return codes;
    }

    dataserver::DataServerProcess m_server{{QStringLiteral("--synthetic"), QStringLiteral("--shape"),
                                            QStringLiteral("full"), QStringLiteral("--stocks"),
                                            QStringLiteral("40"), QStringLiteral("--now"),
                                            QStringLiteral("2025-07-01T10:30:00")}};
    QTemporaryDir m_dir;
    test::RecordingMessages m_messages;
    test::SettableClock m_clock;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<TransferWindow> m_transfer;
};

TEST_F(MainWindowTest, OpensWithItsControlsAndDefaults) {
    EXPECT_EQ(m_main->windowTitle(), QStringLiteral("Morwick Corp. Data"));
    EXPECT_EQ(m_main->size(), QSize(711, 789));
    EXPECT_EQ(m_main->pos(), QPoint(0, 0));
    EXPECT_EQ(picker("buyPicker")->dateTime(), shown(9, 0));
    EXPECT_EQ(picker("sellPicker")->dateTime(), shown(9, 0));
    EXPECT_EQ(picker("sellPicker")->displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm"));
    EXPECT_TRUE(picker("buyPicker")->calendarPopup());
    EXPECT_TRUE(picker("sellPicker")->calendarPopup());
    EXPECT_EQ(field("stockCodeField")->text(), QStringLiteral("000000"));
    EXPECT_TRUE(control<QRadioButton>("manualModeButton")->isChecked());
    EXPECT_FALSE(m_main->isAutoMode());
    EXPECT_TRUE(control<QRadioButton>("buySortButton")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("sellSortButton")->isChecked());
    EXPECT_EQ(m_main->selectedResultRow(), -1);
    EXPECT_EQ(resultCount(), 0);
    EXPECT_EQ(control<QPushButton>("resultButton")->text(), QStringLiteral("결과"));
    // Where the form puts it once the window shows and lays its controls out.
    m_main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    test::spin(20);
    EXPECT_EQ(grid("resultGrid")->geometry(), QRect(363, 150, 340, 607));
    // Each with its 1 px grid line.
    EXPECT_EQ(grid("buyGrid")->columnWidth(2), 114 + 1);
    EXPECT_EQ(grid("resultGrid")->rowHeight(0), 24 + 1);
}

// Opened on a holiday: the pickers start at the last trading day's opening,
// and the status bar says quietly that the exchange is closed and when it opens.
TEST_F(MainWindowTest, OnAClosedDayThePickersStartAtTheLastTradingDayAndTheNoteSaysSo) {
    m_main.reset();
    m_clock.set(QDateTime(QDate(2026, 2, 16), QTime(10, 0)));
    m_main = std::make_unique<MainWindow>(*m_context);
    m_main->show();
    EXPECT_EQ(picker("buyPicker")->dateTime(), QDateTime(QDate(2026, 2, 13), QTime(9, 0), QTimeZone::utc()));
    EXPECT_EQ(picker("sellPicker")->dateTime(), QDateTime(QDate(2026, 2, 13), QTime(9, 0), QTimeZone::utc()));
    const QString note = control<QLabel>("clockNoteLabel")->text();
    EXPECT_TRUE(note.endsWith(QStringLiteral("오늘은 휴장일입니다 (다음 거래일 2월 19일 (목))")))
        << note.toStdString();
    // Korea's time is said where the machine keeps another zone.
    EXPECT_EQ(note.startsWith(QStringLiteral("한국 시각")),
              QTimeZone::systemTimeZone().offsetFromUtc(m_clock.now()) != 9 * 3600)
        << note.toStdString();
}

TEST_F(MainWindowTest, SetAsksForAMissingFileOnlyAndLoadFillsTheGrid) {
    m_main->show();
    test::stepPickerPart(picker("buyPicker"), QDateTimeEdit::MinuteSection, 5);
    ASSERT_EQ(picker("buyPicker")->dateTime(), shown(9, 5));
    click("buySetButton");
    EXPECT_EQ(field("buyFileField")->text(), QStringLiteral("B20250701_0905.dat"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dataFile(QStringLiteral("B20250701_0905.dat"))); }));

    // Present already: no request, so the server's copy does not replace it.
    addFile(QStringLiteral("S20250701_1520.dat"), test::snapshotFile({"093000,005930,삼성전자,3"}));
    test::stepPickerPart(picker("sellPicker"), QDateTimeEdit::HourSection, 6);
    test::stepPickerPart(picker("sellPicker"), QDateTimeEdit::MinuteSection, 20);
    ASSERT_EQ(picker("sellPicker")->dateTime(), shown(15, 20));
    click("sellSetButton");
    EXPECT_EQ(field("sellFileField")->text(), QStringLiteral("S20250701_1520.dat"));
    test::spin(300);
    EXPECT_EQ(contentOf(QStringLiteral("S20250701_1520.dat")),
              test::snapshotFile({"093000,005930,삼성전자,3"}));

    click("buyLoadButton");
    EXPECT_EQ(grid("buyGrid")->grid().rowCount(), 41);
    EXPECT_EQ(grid("buyGrid")->grid().cell(0, 0), QStringLiteral("Time"));
    click("sellLoadButton");
    EXPECT_EQ(grid("sellGrid")->grid().rowCount(), 2);
    EXPECT_EQ(grid("sellGrid")->grid().row(1),
              (QStringList{QStringLiteral("0930"), QStringLiteral("005930"), QStringLiteral("삼성전자"),
                           QStringLiteral("3")}));
    EXPECT_TRUE(m_messages.shown.isEmpty()) << m_messages.shown.join(u'\n').toStdString();
}

TEST_F(MainWindowTest, LoadingAMissingFileLeavesTheGridEmpty) {
    addFile(QStringLiteral("B20250701_0900.dat"), test::snapshotFile({"090000,111111,가,5"}));
    type("buyFileField", QStringLiteral("B20250701_0900.dat"));
    click("buyLoadButton");
    ASSERT_EQ(grid("buyGrid")->grid().rowCount(), 2);

    type("sellFileField", QStringLiteral("S20250701_0900.dat"));
    click("sellLoadButton");
    EXPECT_EQ(grid("sellGrid")->grid().rowCount(), 1);
    EXPECT_EQ(grid("sellGrid")->grid().row(0), QStringList(4));
    EXPECT_EQ(m_main->loadLog().last().toString(),
              QStringLiteral("파일이 존재하지 않습니다: ") + dataFile(QStringLiteral("S20250701_0900.dat")));

    // An empty name is the data folder itself, no file; a path is no name.
    type("sellFileField", {});
    ASSERT_TRUE(field("sellFileField")->text().isEmpty());
    click("sellLoadButton");
    EXPECT_EQ(grid("sellGrid")->grid().rowCount(), 1);
    type("sellFileField", QStringLiteral("../B20250701_0900.dat"));
    click("sellLoadButton");
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral(
                                    "파일 이름에 사용할 수 없는 문자가 있습니다: ../B20250701_0900.dat")});
    EXPECT_EQ(grid("sellGrid")->grid().rowCount(), 1);
}

TEST_F(MainWindowTest, TheResultIsSortedColouredAndScrolledToTheChosenEnd) {
    QList<QByteArray> buy;
    for (int i = 0; i < 30; ++i)
        buy << QByteArray("090000,") + QByteArray::number(100000 + i) + ",종목," + QByteArray::number(i);
    addFile(QStringLiteral("B.dat"), test::snapshotFile(buy));
    addFile(QStringLiteral("S.dat"), test::snapshotFile({"090000,100029,종목,29", "090000,999999,매도만,4"}));
    type("buyFileField", QStringLiteral("B.dat"));
    type("sellFileField", QStringLiteral("S.dat"));
    m_main->show();
    click("buyLoadButton");
    click("sellLoadButton");
    choose("sellSortButton");
    click("resultButton");

    StringGrid* result = grid("resultGrid");
    const TextGrid& total = result->grid();
    ASSERT_EQ(total.rowCount(), 32);
    EXPECT_EQ(total.row(1), (QStringList{QStringLiteral("100028"), QStringLiteral("종목"),
                                         QStringLiteral("28"), QStringLiteral("0"), QStringLiteral("28")}));
    EXPECT_EQ(total.cell(0, 31), QStringLiteral("999999"));
    EXPECT_EQ(result->topRow(), 8);
    EXPECT_EQ(result->columnWidth(1), 60 + 1);
    EXPECT_EQ(result->columnWidth(2), 64 + 1);
    EXPECT_EQ(resultCount(), 1);
    EXPECT_EQ(result->colourOf(2, 1), kBuyPink);
    EXPECT_EQ(result->colourOf(2, 31), kSellBlue);
    // The chosen stock shows at once, not only at the next repaint.
    test::spin(20);
    const PaintCount paints(result->viewport());
    type("stockCodeField", QStringLiteral("999999"));
    EXPECT_TRUE(waitUntil([&] { return paints.count > 0; }, 1000));
    EXPECT_EQ(result->colourOf(2, 31), kRed);

    // "매수" shows the top; the reset clears to one empty row of five columns.
    choose("buySortButton");
    click("resultButton");
    EXPECT_EQ(result->topRow(), 0);
    click("resetButton");
    EXPECT_EQ(total.rowCount(), 1);
    EXPECT_EQ(total.row(0), QStringList(5));
    EXPECT_EQ(grid("buyGrid")->grid().row(0), QStringList(4));
    EXPECT_EQ(resultCount(), 2);
}

TEST_F(MainWindowTest, HeadingSelectionSortsAndTheDoubleClickOpensTheSelectedStock) {
    addFile(QStringLiteral("B.dat"), test::snapshotFile({"090000,111111,가,1", "090000,222222,나,9"}));
    m_main->show();
    type("buyFileField", QStringLiteral("B.dat"));
    click("buyLoadButton");
    clickCell(grid("buyGrid"), 3, 0);
    EXPECT_EQ(grid("buyGrid")->grid().cell(1, 1), QStringLiteral("222222"));

    click("resultButton");
    // Below the rows: no cell, nothing selected yet, nothing opens.
    StringGrid* result = grid("resultGrid");
    test::doubleClick(result->viewport(), QPoint(cellCentre(result, 1, 2).x(), 200));
    test::spin(50);
    EXPECT_EQ(m_main->selectedResultRow(), -1);
    EXPECT_TRUE(m_main->liveWindows().empty());
    clickCell(result, 1, 2);
    EXPECT_EQ(m_main->selectedResultRow(), 2);
    test::doubleClick(result->viewport(), cellCentre(result, 1, 2));
    ASSERT_TRUE(waitUntil([&] { return m_main->liveWindows().size() == 1; }));
    auto* one = dynamic_cast<StockWindow*>(m_main->liveWindows()[0]);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(codeOf(one), QStringLiteral("111111"));
    EXPECT_TRUE(one->isVisible());

    click("stockWindowButton");
    click("topTenButton");
    ASSERT_EQ(m_main->liveWindows().size(), 3);
    ASSERT_NE(dynamic_cast<StockWindow*>(m_main->liveWindows()[1]), nullptr);
    EXPECT_EQ(codeOf(m_main->liveWindows()[1]), QStringLiteral("000000"));
    EXPECT_NE(dynamic_cast<TopTenWindow*>(m_main->liveWindows()[2]), nullptr);

    // Closing one frees it; the others stay.
    QPointer<QWidget> closed = m_main->liveWindows()[1];
    closed->close();
    ASSERT_TRUE(waitUntil([&] { return closed.isNull(); }));
    EXPECT_EQ(m_main->liveWindows().size(), 2);
}

// Each of the main window's actions answers its keys, as the buttons' tooltips
// say; Ctrl+W closes the live window it is pressed in.
TEST_F(MainWindowTest, TheKeysDoWhatTheButtonsDo) {
    addFile(QStringLiteral("B.dat"), test::snapshotFile({"090000,111111,가,1", "090000,222222,나,9"}));
    addFile(QStringLiteral("S.dat"), test::snapshotFile({"090000,111111,가,2"}));
    m_main->show();
    QApplication::setActiveWindow(m_main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    type("buyFileField", QStringLiteral("B.dat"));
    type("sellFileField", QStringLiteral("S.dat"));
    const auto press = [&](QKeyCombination key) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_main.get(), key.key(),
                        key.keyboardModifiers());
    };

    press(Qt::CTRL | Qt::Key_2);
    EXPECT_EQ(grid("buyGrid")->grid().rowCount(), 3);
    press(Qt::CTRL | Qt::Key_4);
    EXPECT_EQ(grid("sellGrid")->grid().rowCount(), 2);
    ASSERT_EQ(resultCount(), 0);
    press(QKeyCombination(Qt::Key_F5));
    EXPECT_EQ(resultCount(), 1);
    EXPECT_EQ(resultCodes().size(), 2);
    press(Qt::CTRL | Qt::Key_R);
    EXPECT_EQ(resultCount(), 2);

    // Set fetches the minute the picker shows.
    press(Qt::CTRL | Qt::Key_1);
    EXPECT_EQ(field("buyFileField")->text(), QStringLiteral("B20250701_0900.dat"));
    press(Qt::CTRL | Qt::Key_3);
    EXPECT_EQ(field("sellFileField")->text(), QStringLiteral("S20250701_0900.dat"));

    grid("resultGrid")->setFocus();
    press(Qt::CTRL | Qt::Key_F);
    EXPECT_EQ(QApplication::focusWidget(), field("stockCodeField"));
    EXPECT_EQ(field("stockCodeField")->selectedText(), QStringLiteral("000000"));

    press(Qt::ALT | Qt::Key_2);
    EXPECT_TRUE(m_main->isAutoMode());
    press(Qt::ALT | Qt::Key_1);
    EXPECT_FALSE(m_main->isAutoMode());
    press(Qt::ALT | Qt::Key_4);
    EXPECT_TRUE(control<QRadioButton>("sellSortButton")->isChecked());

    const struct {
        QKeyCombination key;
        const char* window;
    } opening[] = {
        {Qt::CTRL | Qt::Key_O, "vantorel::StockWindow"},
        {Qt::CTRL | Qt::Key_T, "vantorel::TopTenWindow"},
        {Qt::CTRL | Qt::Key_L, "vantorel::WatchListWindow"},
    };
    for (const auto& c : opening) {
        SCOPED_TRACE(c.window);
        QApplication::setActiveWindow(m_main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
        press(c.key);
        QWidget* opened = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && QByteArray(window->metaObject()->className()) == c.window)
                opened = window;
        }
        ASSERT_NE(opened, nullptr);
        QPointer<QWidget> live = opened;
        QApplication::setActiveWindow(opened);
        ASSERT_TRUE(QTest::qWaitForWindowActive(opened));
        QTest::keyClick(opened, Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return !live || !live->isVisible(); }));
    }

    EXPECT_EQ(control<QPushButton>("resultButton")->toolTip(), QStringLiteral("결과 (F5, Ctrl+R)"));
    EXPECT_EQ(control<QPushButton>("topTenButton")->toolTip(), QStringLiteral("Top Real (Ctrl+T)"));
    EXPECT_EQ(field("stockCodeField")->toolTip(), QStringLiteral("종목코드 (Ctrl+F)"));
}

// A screen reader reads the grids cell by cell with their headings, and the
// marking colours as the cells' descriptions.
TEST_F(MainWindowTest, AScreenReaderReadsTheGridsCellsHeadingsAndColours) {
    showResult();
    type("stockCodeField", QStringLiteral("222222"));
    StringGrid* result = grid("resultGrid");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(result);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("결과"));
    QAccessibleTableInterface* table = accessible->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), m_main->results().grid().rowCount());
    const struct {
        QString code;
        QString description;
    } rows[] = {
        {QStringLiteral("222222"), QStringLiteral("찾기 칸의 종목")},
        {QStringLiteral("333333"), QStringLiteral("총매도 0")},
        {QStringLiteral("444444"), QStringLiteral("총매수 0")},
        {QStringLiteral("111111"), QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code.toStdString());
        const int r = int(resultCodes().indexOf(row.code)) + 1;
        ASSERT_GE(r, 1);
        QAccessibleInterface* cell = table->cellAt(r, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), row.code);
        EXPECT_EQ(cell->text(QAccessible::Description), row.description);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->rowIndex(), r);
        // Qt makes the heading cells for the asker and leaves them out of its
        // cache of interfaces: handed to the cache, they go with it.
        const QList<QAccessibleInterface*> headings = place->columnHeaderCells();
        const auto freeHeadings = qScopeGuard([&] {
            for (QAccessibleInterface* heading : headings)
                QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(heading));
        });
        ASSERT_EQ(headings.size(), 1);
        EXPECT_EQ(headings[0]->text(QAccessible::Name), m_main->results().grid().cell(0, 0));
    }
}

TEST_F(MainWindowTest, OnlyTheMembersSelectionSortsAGridNotFocusOrARebuild) {
    showResult();
    const QStringList byDifference{QStringLiteral("222222"), QStringLiteral("333333"),
                                   QStringLiteral("111111"), QStringLiteral("444444")};
    ASSERT_EQ(resultCodes(), byDifference);
    StringGrid* grid = this->grid("resultGrid");
    clickCell(grid, 0, 2);
    EXPECT_EQ(m_main->selectedResultRow(), 2);

    // A rebuild, then focus leaves the grid and comes back by Tab and by the
    // window becoming active again: no selection, no sort.
    auto* resultButton = control<QPushButton>("resultButton");
    QTest::mouseClick(resultButton, Qt::LeftButton);
    resultButton->setFocus();
    QTest::keyClick(resultButton, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    test::spin(20);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(resultCodes(), byDifference);
    EXPECT_EQ(m_main->selectedResultRow(), 2);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, 0));

    // Arrow keys go on from the member's cell; Up into row 0 sorts by its column.
    QTest::keyClick(grid, Qt::Key_Down);
    test::spin(10);
    EXPECT_EQ(m_main->selectedResultRow(), 3);
    EXPECT_EQ(resultCodes(), byDifference);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(grid, Qt::Key_Up);
    test::spin(10);
    EXPECT_EQ(m_main->selectedResultRow(), 0);
    EXPECT_EQ(resultCodes(), (QStringList{QStringLiteral("444444"), QStringLiteral("333333"),
                                          QStringLiteral("222222"), QStringLiteral("111111")}));

    // A click on the current heading sorts again, after a rebuild sorted by difference.
    QTest::mouseClick(resultButton, Qt::LeftButton);
    ASSERT_EQ(resultCodes(), byDifference);
    clickCell(grid, 0, 0);
    EXPECT_EQ(resultCodes().first(), QStringLiteral("444444"));

    // The snapshot grids too: a reload keeps the member's cell and sorts nothing.
    StringGrid* buyGrid = this->grid("buyGrid");
    clickCell(buyGrid, 2, 1);
    click("buyLoadButton");
    buyGrid->setFocus(Qt::ActiveWindowFocusReason);
    test::spin(20);
    EXPECT_EQ(buyGrid->grid().cell(1, 1), QStringLiteral("111111"));
    EXPECT_EQ(buyGrid->currentIndex(), buyGrid->model()->index(1, 2));
}

TEST_F(MainWindowTest, ADoubleClickOpensTheStockOfItsRowOrTheHeadingAfterSorting) {
    showResult();
    StringGrid* grid = this->grid("resultGrid");
    test::doubleClick(grid->viewport(), cellCentre(grid, 2, 3));
    ASSERT_TRUE(waitUntil([&] { return m_main->liveWindows().size() == 1; }));
    EXPECT_EQ(codeOf(m_main->liveWindows()[0]), QStringLiteral("111111"));

    // The same row while the window was busy: the double-click is handled
    // right after the press, still after the selection.
    test::doubleClickWhileBusy(grid->viewport(), cellCentre(grid, 1, 3));
    ASSERT_TRUE(waitUntil([&] { return m_main->liveWindows().size() == 2; }));
    EXPECT_EQ(codeOf(m_main->liveWindows()[1]), QStringLiteral("111111"));
    m_main->liveWindows()[1]->close();
    ASSERT_TRUE(waitUntil([&] { return m_main->liveWindows().size() == 1; }));

    test::doubleClick(grid->viewport(), cellCentre(grid, 0, 0));
    ASSERT_TRUE(waitUntil([&] { return m_main->liveWindows().size() == 2; }));
    EXPECT_EQ(codeOf(m_main->liveWindows()[1]), QStringLiteral("종목코드"));
    EXPECT_EQ(resultCodes(), (QStringList{QStringLiteral("444444"), QStringLiteral("333333"),
                                          QStringLiteral("222222"), QStringLiteral("111111")}));
    test::spin(50);
    EXPECT_EQ(m_main->liveWindows().size(), 2);
}

TEST_F(MainWindowTest, TheAutoModeFollowsTheMinuteOnceBothFilesAreIn) {
    // Manual mode: no tick changes anything.
    addFile(QStringLiteral("B20250701_1015.dat"), test::snapshotFile({"101500,111111,가,5"}));
    test::spin(300);
    EXPECT_EQ(picker("buyPicker")->dateTime(), shown(9, 0));

    choose("autoModeButton");
    ASSERT_TRUE(m_main->isAutoMode());
    // Only the buy file: the auto mode waits.
    test::spin(300);
    EXPECT_EQ(resultCount(), 0);

    addFile(QStringLiteral("S20250701_1015.dat"), test::snapshotFile({"101500,222222,나,3"}));
    ASSERT_TRUE(waitUntil([&] { return resultCount() == 2; }));
    EXPECT_EQ(picker("buyPicker")->dateTime().toString(QStringLiteral("HH:mm")), QStringLiteral("10:15"));
    EXPECT_EQ(picker("sellPicker")->dateTime().toString(QStringLiteral("HH:mm")), QStringLiteral("10:15"));
    EXPECT_EQ(field("buyFileField")->text(), QStringLiteral("B20250701_1015.dat"));
    EXPECT_EQ(m_main->results().grid().rowCount(), 3);

    // Nothing more in the same minute.
    m_clock.set(at(10, 15, 50));
    test::spin(400);
    EXPECT_EQ(resultCount(), 2);
}

// A file that comes is read once, for every reader: the auto run takes it as
// read on its arrival, and reads only a file that changed since.
TEST_F(MainWindowTest, TheAutoRunTakesTheFilesAsReadOnTheirArrival) {
    m_main->show();
    choose("autoModeButton");
    // The next minute's files come before the minute does.
    const QString buy = QStringLiteral("B20250701_1016.dat");
    const QString sell = QStringLiteral("S20250701_1016.dat");
    addFile(buy, test::snapshotFile({"101600,111111,가,5"}));
    addFile(sell, test::snapshotFile({"101600,222222,나,3"}));
    m_main->fileArrived(buy);
    m_main->fileArrived(sell);
    ASSERT_TRUE(waitUntil([&] { return m_main->dayIndex().isRead({buy, sell}); }));
    ASSERT_FALSE(m_main->arrivals().isReading(buy) || m_main->arrivals().isReading(sell));

    // The same size and time, other bytes: only a second read would see them.
    const QDateTime modified = QFileInfo(dataFile(buy)).lastModified();
    addFile(buy, test::snapshotFile({"101600,999999,다,5"}));
    {
        QFile f(dataFile(buy));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    m_clock.set(at(10, 16, 5));
    ASSERT_TRUE(waitUntil([&] { return resultCount() == 2; }));
    EXPECT_EQ(field("buyFileField")->text(), buy);
    EXPECT_EQ(grid("buyGrid")->grid().cell(1, 1), QStringLiteral("111111"));
    EXPECT_EQ(m_main->dayIndex().find(buy, QStringLiteral("111111"))->count, QStringLiteral("5"));

    // A file changed since it came is read as it is now.
    addFile(buy, test::snapshotFile({"101600,888888,라,12"}));
    click("buyLoadButton");
    EXPECT_EQ(grid("buyGrid")->grid().cell(1, 1), QStringLiteral("888888"));
}

TEST_F(MainWindowTest, TheAutoModeRunsTheMinuteThePickersStartAt) {
    // The window opens in the day's first minute: its pickers show 09:00, which
    // is their starting value, not a run of 09:00.
    m_clock.set(at(9, 0, 20));
    reopen();
    EXPECT_EQ(picker("buyPicker")->dateTime(), shown(9, 0));
    addFile(QStringLiteral("B20250701_0900.dat"), test::snapshotFile({"090000,111111,가,5"}));
    addFile(QStringLiteral("S20250701_0900.dat"), test::snapshotFile({"090000,222222,나,3"}));
    choose("autoModeButton");
    ASSERT_TRUE(waitUntil([&] { return resultCount() == 2; }));
    EXPECT_EQ(field("buyFileField")->text(), QStringLiteral("B20250701_0900.dat"));
    test::spin(300);
    EXPECT_EQ(resultCount(), 2);
}

TEST_F(MainWindowTest, ClosingDeletesTheDataFilesButNotFoldersAndEndsTheProgram) {
    for (int i = 0; i < 5; ++i)
        addFile(QStringLiteral("B20250701_090%1.dat").arg(i), "x");
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("keep"))));
    m_main->show();
    EXPECT_EQ(test::runUntilQuit([&] { m_main->close(); }), 0);
    EXPECT_EQ(QDir(m_context->folder.dataFolder()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("keep"))).isDir());
}

// Closing while the day index is still reading: its reads end before the files
// go, so that none is held open (on Windows such a file stays behind) and none
// is found gone half-way.
TEST_F(MainWindowTest, ClosingWaitsForTheDayIndexBeforeDeletingTheFiles) {
    QList<QByteArray> lines;
    for (int i = 0; i < 2500; ++i)
        lines << QByteArray("090000,") + QByteArray::number(100000 + i) + ",종목" + QByteArray::number(i) +
                     ",7";
    const QByteArray file = test::snapshotFile(lines);
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        names << QStringLiteral("B20250701_%1.dat").arg(900 + i, 4, 10, QLatin1Char('0'));
        addFile(names.back(), file);
    }
    m_main->show();
    m_main->dayIndex().updateAll();
    EXPECT_EQ(test::runUntilQuit([&] { m_main->close(); }), 0);
    EXPECT_EQ(QDir(m_context->folder.dataFolder()).entryList(QDir::Files), QStringList());
    for (const QString& name : std::as_const(names))
        EXPECT_EQ(m_main->dayIndex().state(name), DayIndex::State::Loaded) << name.toStdString();
}

// The "찾기" field offers the day's stocks; the chosen code is what the grids
// mark.
TEST_F(MainWindowTest, TheFindFieldOffersTheDaysStocksByInitials) {
    addFile(QStringLiteral("B20250701_1015.dat"),
            test::snapshotFile({"101500,005930,삼성전자,5", "101500,005935,삼성전자우,2",
                                "101500,028260,삼성물산,1", "101500,035420,NAVER,4"}));
    m_main->dayIndex().updateAll();
    m_main->dayIndex().waitForIdle();
    m_main->show();
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    QLineEdit* find = field("stockCodeField");
    find->setFocus();
    find->selectAll();
    QAbstractItemView* list = find->findChild<StockCompleter*>()->popup();
    // QTest::keyClicks cannot type Hangul: key presses that carry the text.
    const auto type = [](const QString& text) {
        for (const QChar c : text)
            test::typeText(test::keyboardTarget(), QString(c));
    };
    const auto press = [](Qt::Key key) { QTest::keyClick(test::keyboardTarget(), key); };
    const auto offered = [&] {
        QStringList rows;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            rows << list->model()->index(r, 0).data().toString();
        return rows;
    };

    // Each key goes where the keyboard sends it: the list once it shows.
    type(QStringLiteral("ㅅㅅ"));
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(offered(),
              (QStringList{QStringLiteral("005930  삼성전자"), QStringLiteral("005935  삼성전자우"),
                           QStringLiteral("028260  삼성물산")}));
    type(QStringLiteral("ㅁ"));
    EXPECT_EQ(offered(), QStringList{QStringLiteral("028260  삼성물산")});
    press(Qt::Key_Backspace);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(find->text(), QStringLiteral("005930"));
    EXPECT_FALSE(list->isVisible());

    // A code prefix; Escape closes the list and keeps what was typed.
    find->selectAll();
    type(QStringLiteral("0354"));
    EXPECT_EQ(offered(), QStringList{QStringLiteral("035420  NAVER")});
    press(Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(find->text(), QStringLiteral("0354"));
    // Nothing matches: no list.
    type(QStringLiteral("9"));
    EXPECT_FALSE(list->isVisible());
}

// Each grid offers its export under what it holds and when (the minute it
// shows, the stock and day it follows), in the folder the member saved to
// last; the workbook's sheet is named the same.
TEST_F(MainWindowTest, ExportsAreNamedForWhatTheGridHoldsAndWhen) {
    addFile(QStringLiteral("B20250701_1015.dat"),
            test::snapshotFile({"101500,005930,삼성전자,5", "101500,000660,SK하이닉스,2"}));
    addFile(QStringLiteral("S20250701_1014.dat"), test::snapshotFile({"101400,005930,삼성전자,1"}));
    m_main->show();
    picker("buyPicker")->setDateTime(shown(10, 15));
    click("buySetButton");
    click("buyLoadButton");
    picker("sellPicker")->setDateTime(shown(10, 14));
    click("sellSetButton");
    click("sellLoadButton");
    click("resultButton");
    TopTenWindow* topTen = m_main->openTopTenWindow();
    QTest::mouseClick(test::control<QPushButton>(*topTen, "queryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return topTen->seenResultCount() == resultCount(); }));
    StockWindow* stock = m_main->openStockWindow(QStringLiteral("005930"));
    WatchListWindow* watchList = m_main->openWatchListWindow();
    const auto save = [&](QWidget* window, const char* gridName, const QString& item) {
        auto* grid = test::control<StringGrid>(*window, gridName);
        EXPECT_TRUE(test::chooseContextMenuItem(grid->viewport(), cellCentre(grid, 0, 0), item)) << gridName;
        return m_messages.asked.isEmpty() ? QString() : m_messages.asked.last();
    };

    // Saved somewhere (the first save of a run offers the name alone, where
    // the dialog opens); from then on names are offered in that folder.
    QTemporaryDir exports;
    const QString workbook = QDir(exports.path()).filePath(QStringLiteral("아무이름.xlsx"));
    m_messages.saveAnswers << workbook;
    EXPECT_EQ(QFileInfo(save(m_main.get(), "resultGrid", QStringLiteral("Excel로 저장…"))).fileName(),
              QStringLiteral("결과_20250701_1015.xlsx"));
    EXPECT_EQ(test::readWorkbook(workbook)[QStringLiteral("sheets")].toArray().at(0).toString(),
              QStringLiteral("결과_20250701_1015"));

    const struct {
        QWidget* window;
        const char* grid;
        const char* name;
    } grids[] = {
        {m_main.get(), "buyGrid", "매수_20250701_1015.csv"},
        {m_main.get(), "sellGrid", "매도_20250701_1014.csv"},
        {m_main.get(), "resultGrid", "결과_20250701_1015.csv"},
        {topTen, "buyGrid", "상위10_매수_20250701_1015.csv"},
        {topTen, "sellGrid", "상위10_매도_20250701_1015.csv"},
        {stock, "minuteGrid", "종목_005930_20250701.csv"},
        {watchList, "stockGrid", "관심종목_20250701.csv"},
        {watchList, "logGrid", "알림기록_20250701.csv"},
    };
    for (const auto& grid : grids)
        EXPECT_EQ(save(grid.window, grid.grid, QStringLiteral("CSV로 저장…")),
                  QDir(exports.path()).filePath(QString::fromUtf8(grid.name)))
            << grid.grid;

    // Emptied, a grid shows no minute and says only what it holds.
    click("resetButton");
    EXPECT_EQ(save(m_main.get(), "buyGrid", QStringLiteral("CSV로 저장…")),
              QDir(exports.path()).filePath(QStringLiteral("매수.csv")));
}

// The windows open where the member left them at the last run's end, the
// single-stock windows with their codes and charts but not queried.
TEST_F(MainWindowTest, WindowsOpenWhereTheyWereLeft) {
    const QString layoutFile = m_context->folder.layoutFile();
    WindowLayout left;
    left.setPlace(QStringLiteral("main"), QRect(30, 40, 711, 789));
    left.setPlace(QStringLiteral("topTen"), QRect(50, 60, 300, 300));
    left.setPlace(QStringLiteral("watchList"), QRect(70, 75, 300, 200));
    left.setStockWindows({{QRect(100, 110, 311, 441), QStringLiteral("005930"), true},
                          {QRect(120, 130, 311, 441), QStringLiteral("000660"), false}});
    ASSERT_TRUE(left.write(layoutFile));

    reopen();
    EXPECT_EQ(m_main->pos(), QPoint(30, 40));
    QList<QWidget*> live = m_main->liveWindows();
    ASSERT_EQ(live.size(), 2);
    auto* first = qobject_cast<StockWindow*>(live[0]);
    auto* second = qobject_cast<StockWindow*>(live[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(codeOf(first), QStringLiteral("005930"));
    EXPECT_EQ(codeOf(second), QStringLiteral("000660"));
    EXPECT_TRUE(first->isChartShown());
    EXPECT_EQ(test::control<StockChart>(*first, "chartView")->title(), QStringLiteral("005930"));
    EXPECT_EQ(first->width(), 311 + 488);
    EXPECT_FALSE(second->isChartShown());
    EXPECT_EQ(first->pos(), QPoint(100, 110));
    EXPECT_EQ(second->pos(), QPoint(120, 130));
    test::spin(300);
    EXPECT_FALSE(first->isFollowing());
    EXPECT_FALSE(second->isFollowing());
    TopTenWindow* topTen = m_main->openTopTenWindow();
    EXPECT_EQ(topTen->pos(), QPoint(50, 60));
    WatchListWindow* watchList = m_main->openWatchListWindow();
    EXPECT_EQ(watchList->pos(), QPoint(70, 75));

    // Moved, one closed, a top-10 window closed and another opened: its place
    // is the closed one's.
    topTen->move(90, 95);
    topTen->close();
    second->close();
    ASSERT_TRUE(waitUntil([&] { return m_main->liveWindows().size() == 1; }));
    EXPECT_EQ(m_main->openTopTenWindow()->pos(), QPoint(90, 95));
    m_main->move(70, 80);
    first->move(200, 210);
    watchList->move(150, 160);
    EXPECT_EQ(test::runUntilQuit([&] { m_main->close(); }), 0);
    const WindowLayout saved = WindowLayout::read(layoutFile);
    // The frames as the window system draws them: where they were put, with
    // the decoration.
    EXPECT_EQ(saved.place(QStringLiteral("main"))->topLeft(), QPoint(70, 80));
    EXPECT_EQ(saved.place(QStringLiteral("main"))->size(), m_main->frameGeometry().size());
    EXPECT_EQ(saved.place(QStringLiteral("topTen"))->topLeft(), QPoint(90, 95));
    EXPECT_EQ(saved.place(QStringLiteral("watchList"))->topLeft(), QPoint(150, 160));
    ASSERT_EQ(saved.stockWindows().size(), 1);
    EXPECT_EQ(saved.stockWindows()[0].frame.topLeft(), QPoint(200, 210));
    EXPECT_EQ(saved.stockWindows()[0].code, QStringLiteral("005930"));
    EXPECT_TRUE(saved.stockWindows()[0].chart);

    // Off every screen today: where the windows open without a layout.
    WindowLayout away;
    away.setPlace(QStringLiteral("main"), QRect(5000, 40, 711, 789));
    away.setPlace(QStringLiteral("topTen"), QRect(-3000, -3000, 300, 300));
    away.setStockWindows({{QRect(100, 9000, 311, 441), QStringLiteral("005930"), false}});
    ASSERT_TRUE(away.write(layoutFile));
    reopen();
    EXPECT_EQ(m_main->pos(), QPoint(0, 0));
    EXPECT_EQ(m_main->openTopTenWindow()->pos(), QPoint(10, 10));
    ASSERT_EQ(m_main->liveWindows().size(), 2);
    EXPECT_NE(m_main->liveWindows()[0]->pos(), QPoint(100, 9000));

    // A damaged file: nothing changes, and it stays as it is.
    QFile damaged(layoutFile);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{not json");
    damaged.close();
    reopen();
    EXPECT_EQ(m_main->pos(), QPoint(0, 0));
    EXPECT_TRUE(m_main->liveWindows().isEmpty());
    EXPECT_EQ(test::runUntilQuit([&] { m_main->close(); }), 0);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), QByteArray("{not json"));
}

// The sizes the member gave the windows come back with their places; a file
// from before sizes were kept opens them at their designed sizes; a window
// left partly past today's screen, or larger than it, comes back wholly on it.
TEST_F(MainWindowTest, SizesComeBackAndWindowsComeBackOnTheScreen) {
    const QString layoutFile = m_context->folder.layoutFile();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    m_main->show();
    StockWindow* stock = m_main->openStockWindow(QStringLiteral("005930"));
    stock->showChart(true);
    stock->resize(1000, 600);
    TopTenWindow* topTen = m_main->openTopTenWindow();
    topTen->resize(1100, 500);
    m_main->resize(900, 950);
    EXPECT_EQ(test::runUntilQuit([&] { m_main->close(); }), 0);
    const WindowLayout saved = WindowLayout::read(layoutFile);
    EXPECT_EQ(saved.size(QStringLiteral("main")), QSize(900, 950));
    EXPECT_EQ(saved.size(QStringLiteral("topTen")), QSize(1100, 500));
    ASSERT_EQ(saved.stockWindows().size(), 1);
    EXPECT_EQ(saved.stockWindows()[0].size, QSize(1000, 600));

    reopen();
    EXPECT_EQ(m_main->size(), QSize(900, 950));
    ASSERT_EQ(m_main->liveWindows().size(), 1);
    EXPECT_EQ(m_main->liveWindows()[0]->size(), QSize(1000, 600));
    EXPECT_EQ(m_main->openTopTenWindow()->size(), QSize(1100, 500));
    EXPECT_EQ(test::runUntilQuit([&] { m_main->close(); }), 0);

    // Written before sizes were kept: the places alone.
    WindowLayout older;
    older.setPlace(QStringLiteral("main"), QRect(30, 40, 1200, 1000));
    older.setPlace(QStringLiteral("topTen"), QRect(50, 60, 300, 300));
    ASSERT_TRUE(older.write(layoutFile));
    reopen();
    EXPECT_EQ(m_main->pos(), QPoint(30, 40));
    EXPECT_EQ(m_main->size(), QSize(711, 789));
    EXPECT_EQ(m_main->openTopTenWindow()->size(), QSize(884, 384));
    EXPECT_EQ(test::runUntilQuit([&] { m_main->close(); }), 0);

    // Left past the screen's right and bottom edges, and larger than it.
    WindowLayout past;
    past.setPlace(QStringLiteral("main"), QRect(screen.right() - 300, screen.bottom() - 400, 711, 789));
    past.setSize(QStringLiteral("main"), QSize(711, 789));
    past.setPlace(QStringLiteral("topTen"), QRect(100, 100, 5000, 3000));
    past.setSize(QStringLiteral("topTen"), QSize(5000, 3000));
    ASSERT_TRUE(past.write(layoutFile));
    reopen();
    EXPECT_TRUE(screen.contains(m_main->frameGeometry()))
        << m_main->frameGeometry().x() << "," << m_main->frameGeometry().y() << " "
        << m_main->frameGeometry().width() << "x" << m_main->frameGeometry().height();
    EXPECT_EQ(m_main->size(), QSize(711, 789));
    topTen = m_main->openTopTenWindow();
    EXPECT_TRUE(screen.contains(topTen->frameGeometry()));
    EXPECT_EQ(topTen->frameGeometry().size(), screen.size());
}

// A column the member widened comes back at the next run with its window's
// place; the other columns keep the widths the windows start with.
TEST_F(MainWindowTest, WidenedColumnsComeBackWithTheirWindows) {
    const QString layoutFile = m_context->folder.layoutFile();
    WindowLayout left;
    left.setColumns(QStringLiteral("topTen"), {{QStringLiteral("sellGrid"), {{2, 99}}}});
    left.setStockWindows({{QRect(100, 110, 311, 441),
                           QStringLiteral("005930"),
                           false,
                           {{QStringLiteral("minuteGrid"), {{0, 90}}}}}});
    ASSERT_TRUE(left.write(layoutFile));
    reopen();
    StringGrid* buy = grid("buyGrid");
    EXPECT_EQ(buy->columnWidth(2), 114 + 1);
    ASSERT_EQ(m_main->liveWindows().size(), 1);
    auto* minutes = test::control<StringGrid>(*m_main->liveWindows()[0], "minuteGrid");
    EXPECT_EQ(minutes->columnWidth(0), 91);
    EXPECT_EQ(minutes->columnWidth(1), 65);
    auto* topTenSells = test::control<StringGrid>(*m_main->openTopTenWindow(), "sellGrid");
    EXPECT_EQ(topTenSells->columnWidth(2), 100);
    EXPECT_EQ(topTenSells->columnWidth(1), 61);

    // The member widens the buy grid's third column by 30 px.
    const QPoint edge(buy->columnViewportPosition(2) + buy->columnWidth(2) - 1, 5);
    QTest::mousePress(buy->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(buy->viewport(), edge + QPoint(30, 0));
    QTest::mouseRelease(buy->viewport(), Qt::LeftButton, {}, edge + QPoint(30, 0));
    EXPECT_EQ(buy->columnWidth(2), 145);
    EXPECT_EQ(test::runUntilQuit([&] { m_main->close(); }), 0);
    const WindowLayout saved = WindowLayout::read(layoutFile);
    EXPECT_EQ(saved.columns(QStringLiteral("main")),
              (GridColumnWidths{{QStringLiteral("buyGrid"), {{2, 144}}}}));
    EXPECT_EQ(saved.columns(QStringLiteral("topTen")), left.columns(QStringLiteral("topTen")));
    ASSERT_EQ(saved.stockWindows().size(), 1);
    EXPECT_EQ(saved.stockWindows()[0].columns, left.stockWindows()[0].columns);

    reopen();
    EXPECT_EQ(grid("buyGrid")->columnWidth(2), 145);
    EXPECT_EQ(grid("sellGrid")->columnWidth(2), 119 + 1);
}

} // namespace
} // namespace vantorel
