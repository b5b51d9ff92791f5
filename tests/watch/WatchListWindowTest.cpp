#include "watch/WatchListWindow.h"

#include "common/StringGrid.h"
#include "live/DayIndex.h"
#include "live/StockCompleter.h"
#include "mainwindow/MainWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/KeptDays.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/SettableClock.h"
#include "support/Typing.h"
#include "watch/AlertDay.h"
#include "watch/AlertNotifier.h"
#include "watch/WatchList.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel {
namespace {

using test::waitUntil;

// The real main window, without a data server: the tests put the minutes'
// files in its data folder themselves.
class WatchListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_clock.set(QDateTime(QDate(2025, 7, 1), QTime(8, 59, 30)));
        m_context = std::make_unique<AppContext>(AppContext{m_messages, m_clock, ProgramFolder(m_dir.path()),
                                                            Config{{}, QStringLiteral("127.0.0.1"), 1}});
        ASSERT_TRUE(QDir().mkpath(m_context->folder.dataFolder()));
    }
    void TearDown() override { m_main.reset(); }

    QString rulesFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("watchlist.json")); }
    void openMain() {
        m_main = std::make_unique<MainWindow>(*m_context);
        m_main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
        QTest::mouseClick(test::control<QPushButton>(*m_main, "watchListButton"), Qt::LeftButton);
        m_window = m_main->findChild<WatchListWindow*>();
        if (!m_window) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<WatchListWindow*>(w))
                    m_window = found;
            }
        }
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(m_window->isVisible());
    }
    template <typename T> T* part(const char* name) const { return test::control<T>(*m_window, name); }
    void tick(const char* box) { QTest::mouseClick(part<QCheckBox>(box), Qt::LeftButton, {}, QPoint(6, 9)); }
    void typeValue(const char* field, int value) {
        QSpinBox* spin = part<QSpinBox>(field);
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::number(value));
        // A value counts once the member ends it with Enter.
        QTest::keyClick(spin, Qt::Key_Return);
    }
    void addStock(const QString& code) {
        QTest::keyClicks(part<QLineEdit>("codeField"), code);
        QTest::mouseClick(part<QPushButton>("addButton"), Qt::LeftButton);
    }
    static QPoint cellCentre(StringGrid* grid, int column, int row) {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    StringGrid* resultGrid() const { return test::control<StringGrid>(*m_main, "resultGrid"); }

    QTemporaryDir m_dir;
    test::RecordingMessages m_messages;
    test::SettableClock m_clock;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    WatchListWindow* m_window = nullptr;
};

TEST_F(WatchListWindowTest, AlertsOnTheMainWindowsOwnResultsWithoutTakingTheKeyboard) {
    const QList<test::AlertMinute>& day = test::alertDay();
    ASSERT_TRUE(test::writeAlertDay(m_context->folder.dataFolder(), day[0]));
    openMain();
    m_main->dayIndex().waitForIdle();
    // The first stock found by its name's initials and chosen from the offers;
    // Enter then adds it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    QLineEdit* code = part<QLineEdit>("codeField");
    code->setFocus();
    for (const QChar c : QStringLiteral("ㄱㄴㅈ"))
        test::typeText(test::keyboardTarget(), QString(c));
    QAbstractItemView* offers = code->findChild<StockCompleter*>()->popup();
    ASSERT_TRUE(offers->isVisible());
    EXPECT_EQ(offers->model()->rowCount(), 1);
    QTest::keyClick(test::keyboardTarget(), Qt::Key_Down);
    QTest::keyClick(test::keyboardTarget(), Qt::Key_Return);
    EXPECT_EQ(code->text(), QStringLiteral("111111"));
    QTest::keyClick(test::keyboardTarget(), Qt::Key_Return);
    ASSERT_EQ(m_main->watchList().indexOf(QStringLiteral("111111")), 0);
    // The member's rules, chosen with the boxes: the same as the morning's file.
    tick("topTenBuyBox");
    tick("sumUpBox");
    typeValue("sumUpField", 500);
    tick("jumpBox");
    typeValue("jumpField", 300);
    addStock(QStringLiteral("222222"));
    tick("topTenSellBox");
    tick("sumDownBox");
    typeValue("sumDownField", -200);
    QTest::keyClicks(part<QLineEdit>("codeField"), QStringLiteral("333333"));
    QTest::keyClick(part<QLineEdit>("codeField"), Qt::Key_Return);
    tick("sumUpBox");
    typeValue("sumUpField", 100);
    QString error;
    EXPECT_EQ(readWatchListFile(rulesFile(), &error), parseWatchList(test::alertDayRules(), &error));
    EXPECT_EQ(part<QLabel>("statusLabel")->text(), QString());

    // 09:00 by hand: the pickers stand there, Set finds both files, 소스2 loads
    // them and 결과 builds the result.
    for (const char* button :
         {"buySetButton", "buyLoadButton", "sellSetButton", "sellLoadButton", "resultButton"})
        QTest::mouseClick(test::control<QPushButton>(*m_main, button), Qt::LeftButton);
    ASSERT_EQ(m_main->watchList().log().size(), 1);

    // Then the auto mode, while the member works in the result grid.
    QTest::mouseClick(test::control<QRadioButton>(*m_main, "autoModeButton"), Qt::LeftButton, {},
                      QPoint(6, 9));
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    QTest::mouseClick(resultGrid()->viewport(), Qt::LeftButton, {}, cellCentre(resultGrid(), 1, 3));
    ASSERT_EQ(QApplication::focusWidget(), resultGrid());

    const AlertNotifier& notifier = m_main->alertNotifier();
    for (const test::AlertMinute& m : day.mid(1)) {
        // A minute that does not decode is the main window's own business: it is
        // not among the minutes here.
        if (m.files != test::AlertMinute::Present)
            continue;
        const qint32 before = m_main->results().count();
        ASSERT_TRUE(test::writeAlertDay(m_context->folder.dataFolder(), m));
        m_clock.set(QDateTime(QDate(2025, 7, 1), QTime(m.minute / 100, m.minute % 100, 10)));
        ASSERT_TRUE(waitUntil([&] { return m_main->results().count() > before; })) << m.minute;
        test::spin(20);
        EXPECT_EQ(QApplication::focusWidget(), resultGrid()) << m.minute;
        EXPECT_EQ(QApplication::activeWindow(), m_main.get()) << m.minute;
    }

    QStringList alerts;
    for (const Alert& a : m_main->watchList().log())
        alerts << QStringLiteral("%1 %2 %3 %4")
                      .arg(a.minute, 4, 10, QLatin1Char('0'))
                      .arg(a.code, ruleName(a.rule.kind))
                      .arg(a.value);
    EXPECT_EQ(alerts, test::alertDayExpected());

    // The log, newest first: time, stock, rule, values.
    StringGrid* log = part<StringGrid>("logGrid");
    ASSERT_EQ(log->grid().rowCount(), 12);
    EXPECT_EQ(log->grid().row(1),
              (QStringList{QStringLiteral("09:06"), QStringLiteral("333333"), QStringLiteral("마바증권"),
                           QStringLiteral("매수합 100 이상"), QStringLiteral("150"), QStringLiteral("90")}));
    EXPECT_EQ(log->grid().row(11).mid(0, 4),
              (QStringList{QStringLiteral("09:00"), QStringLiteral("333333"), QStringLiteral("마바증권"),
                           QStringLiteral("매수합 100 이상")}));
    // The stock list shows the latest 매수합.
    EXPECT_EQ(part<StringGrid>("stockGrid")->grid().row(1).mid(0, 3),
              (QStringList{QStringLiteral("111111"), QStringLiteral("가나전자"), QStringLiteral("700")}));
    // 222222 is absent from 09:06: 매수합 0, under the name it had.
    EXPECT_EQ(part<StringGrid>("stockGrid")->grid().row(2).mid(0, 3),
              (QStringList{QStringLiteral("222222"), QStringLiteral("다라화학"), QStringLiteral("0")}));

    // 09:06's four alerts made one notice with their count, shown without the tray
    // in a window that took no focus.
    EXPECT_EQ(notifier.title(), QStringLiteral("관심종목 알림 4건"));
    EXPECT_TRUE(notifier.text().startsWith(QStringLiteral("09:06 가나전자(111111) 매수 상위 10 진입")))
        << notifier.text().toStdString();
    ASSERT_NE(notifier.popup(), nullptr);
    EXPECT_TRUE(notifier.popup()->isVisible());
    EXPECT_FALSE(notifier.popup()->isActiveWindow());
    EXPECT_TRUE(m_messages.shown.isEmpty());
    // The sound is the member's choice, off until ticked.
    EXPECT_FALSE(notifier.sound());
    tick("soundBox");
    EXPECT_TRUE(notifier.sound());

    // A double-click on an alert, then on a watched stock, opens its stock window.
    test::doubleClick(log->viewport(), cellCentre(log, 2, 1));
    ASSERT_TRUE(waitUntil([&] { return m_main->liveWindows().size() == 1; }));
    EXPECT_EQ(test::control<QLineEdit>(*m_main->liveWindows()[0], "codeField")->text(),
              QStringLiteral("333333"));
    StringGrid* stocks = part<StringGrid>("stockGrid");
    test::doubleClick(stocks->viewport(), cellCentre(stocks, 0, 2));
    ASSERT_TRUE(waitUntil([&] { return m_main->liveWindows().size() == 2; }));
    EXPECT_EQ(test::control<QLineEdit>(*m_main->liveWindows()[1], "codeField")->text(),
              QStringLiteral("222222"));
}

// A name longer than a code is typed whole, as in the other code fields, and
// its offer chosen with the keyboard.
TEST_F(WatchListWindowTest, ANameLongerThanACodeIsTypedWholeAndChosen) {
    const test::AlertMinute minute{900, test::AlertMinute::Present, {{"444444", "케이비금융지주우", 50}}};
    ASSERT_TRUE(test::writeAlertDay(m_context->folder.dataFolder(), minute));
    openMain();
    m_main->dayIndex().waitForIdle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    QLineEdit* code = part<QLineEdit>("codeField");
    code->setFocus();
    for (const QChar c : QStringLiteral("케이비금융지주우"))
        test::typeText(test::keyboardTarget(), QString(c));
    EXPECT_EQ(code->text(), QStringLiteral("케이비금융지주우"));
    QAbstractItemView* offers = code->findChild<StockCompleter*>()->popup();
    ASSERT_TRUE(offers->isVisible());
    ASSERT_EQ(offers->model()->rowCount(), 1);
    QTest::keyClick(test::keyboardTarget(), Qt::Key_Down);
    QTest::keyClick(test::keyboardTarget(), Qt::Key_Return);
    EXPECT_EQ(code->text(), QStringLiteral("444444"));
    QTest::keyClick(test::keyboardTarget(), Qt::Key_Return);
    EXPECT_EQ(m_main->watchList().indexOf(QStringLiteral("444444")), 0);
}

// A result that comes while the member is typing a rule's value leaves what
// they typed so far alone.
TEST_F(WatchListWindowTest, AResultWhileAValueIsTypedKeepsWhatWasTyped) {
    const QList<test::AlertMinute>& day = test::alertDay();
    ASSERT_TRUE(test::writeAlertDay(m_context->folder.dataFolder(), day[0]));
    openMain();
    for (const char* button :
         {"buySetButton", "buyLoadButton", "sellSetButton", "sellLoadButton", "resultButton"})
        QTest::mouseClick(test::control<QPushButton>(*m_main, button), Qt::LeftButton);
    QTest::mouseClick(test::control<QRadioButton>(*m_main, "autoModeButton"), Qt::LeftButton, {},
                      QPoint(6, 9));
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    addStock(QStringLiteral("222222"));
    tick("sumDownBox");
    QSpinBox* spin = part<QSpinBox>("sumDownField");
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QStringLiteral("-"));
    const qint32 before = m_main->results().count();
    ASSERT_TRUE(test::writeAlertDay(m_context->folder.dataFolder(), day[1]));
    m_clock.set(QDateTime(QDate(2025, 7, 1), QTime(9, 1, 10)));
    ASSERT_TRUE(waitUntil([&] { return m_main->results().count() > before; }));
    test::spin(20);
    // A value half typed is no rule yet: "-2" never judges a result.
    QTest::keyClicks(spin, QStringLiteral("2"));
    ASSERT_EQ(m_main->watchList().stocks()[0].rules.size(), 1);
    EXPECT_NE(m_main->watchList().stocks()[0].rules[0].value, -2);
    QTest::keyClicks(spin, QStringLiteral("00"));
    EXPECT_EQ(spin->text(), QStringLiteral("-200"));
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(spin->value(), -200);
    EXPECT_EQ(m_main->watchList().stocks()[0].rules, (QList<WatchRule>{{WatchRule::Kind::SumDown, -200}}));
}

TEST_F(WatchListWindowTest, ARepeatIsRefusedARemovedStockLeavesTheBoxesAndAForeignFileIsLeftAlone) {
    const QByteArray foreign = R"({"stocks":[{"code":"111111","rules":[{"rule":"sum-up"}]}]})";
    {
        QFile f(rulesFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(foreign);
    }
    openMain();
    EXPECT_TRUE(part<QLabel>("statusLabel")->text().contains(rulesFile()));
    EXPECT_TRUE(part<QLabel>("statusLabel")->text().contains(QStringLiteral("sum-up")));
    addStock(QStringLiteral("111111"));
    tick("sumUpBox");
    addStock(QStringLiteral("111111"));
    EXPECT_TRUE(part<QLabel>("statusLabel")->text().contains(QStringLiteral("이미 관심종목입니다")));
    EXPECT_EQ(m_main->watchList().stocks().size(), 1);
    // The stock is chosen in the list and removed: the boxes have no stock any more.
    StringGrid* stocks = part<StringGrid>("stockGrid");
    QTest::mouseClick(stocks->viewport(), Qt::LeftButton, {}, cellCentre(stocks, 0, 1));
    QTest::mouseClick(part<QPushButton>("removeButton"), Qt::LeftButton);
    EXPECT_TRUE(m_main->watchList().stocks().isEmpty());
    EXPECT_FALSE(part<QCheckBox>("sumUpBox")->isEnabled());
    QFile f(rulesFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), foreign);
}

TEST_F(WatchListWindowTest, EachRuleTellsOnHowManyKeptDaysItWouldHaveAlertedAndWhenLast) {
    // The morning that walks every rule, kept on the two trading days before today.
    const QList<QDate> kept{QDate(2025, 6, 27), QDate(2025, 6, 30)};
    {
        DayArchiveWriter writer(m_context->folder.archiveFolder());
        QString why;
        ASSERT_TRUE(writer.open(&why)) << why.toStdString();
        for (const QDate& day : kept)
            test::keepAlertDay(writer, day);
    }
    openMain();
    addStock(QStringLiteral("222222"));
    tick("topTenSellBox");
    tick("sumUpBox");
    typeValue("sumUpField", 0);
    ASSERT_TRUE(waitUntil([this] { return !m_window->isTryingKeptDays(); }, 10000));
    const TextGrid& history = part<StringGrid>("historyGrid")->grid();
    ASSERT_EQ(history.rowCount(), 3);
    // Into the sell list at 09:01; up to 0 from -250 at 09:05 (it had no
    // result at 09:00, and -300 at 09:01 is no crossing).
    using K = WatchRule::Kind;
    EXPECT_EQ(history.row(1), (QStringList{describeRule({K::TopTenSell, 0}), QStringLiteral("2일 / 2일"),
                                           QStringLiteral("2025-06-30 09:01")}));
    EXPECT_EQ(history.row(2), (QStringList{describeRule({K::SumUp, 0}), QStringLiteral("2일 / 2일"),
                                           QStringLiteral("2025-06-30 09:05")}));
    EXPECT_EQ(part<QLabel>("historyLabel")->text(), QStringLiteral("지난 날 알림: 보관된 2일"));

    // A rule that never held on a kept day says so.
    typeValue("sumUpField", 5000);
    ASSERT_TRUE(waitUntil([this] { return !m_window->isTryingKeptDays(); }, 10000));
    EXPECT_EQ(history.row(2), (QStringList{describeRule({K::SumUp, 5000}), QStringLiteral("0일 / 2일"),
                                           QStringLiteral("-")}));
}

} // namespace
} // namespace vantorel
