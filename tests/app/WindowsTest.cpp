#include "app/LoginWindow.h"
#include "common/ReplayClock.h"
#include "common/StringGrid.h"
#include "help/ManualWindow.h"
#include "live/StockChart.h"
#include "live/StockDaysWindow.h"
#include "live/StockWindow.h"
#include "live/TopTenWindow.h"
#include "mainwindow/ArchiveSettingsDialog.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ReplayBar.h"
#include "mainwindow/ReplayDialog.h"
#include "memberdb/CustomerDb.h"
#include "members/AccountLookupWindow.h"
#include "members/DeviceKey.h"
#include "members/PasswordChangeWindow.h"
#include "members/SignUpWindow.h"
#include "snapshots/TransferWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/RecordingMessages.h"
#include "support/RecordingUrlOpener.h"
#include "support/SettableClock.h"
#include "watch/WatchListWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace vantorel {
namespace {

// Reads the same value on every call, so the sign-up window gets identical input on each run.
class FixedDeviceKey final : public DeviceKey {
public:
    QString read() const override { return QStringLiteral("02:00:00:AA:BB:CC"); }
};

// Every window and dialog of the program, each as it opens, with no server
// behind them: what the member sees before any answer comes.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed moment, 10:15 on the first of July, so anything showing the time or the day
        // opens the same way each run; the replay clock and its bar below are set from this moment
        // too.
        m_clock.set(QDateTime(QDate(2025, 7, 1), QTime(10, 15)));
        // m_messages, m_clock and m_dir are declared before m_context, so they are destroyed after
        // it.
        m_context = std::make_unique<AppContext>(AppContext{m_messages, m_clock, ProgramFolder(m_dir.path()),
                                                            Config{{}, QStringLiteral("127.0.0.1"), 1}});
        m_main = std::make_unique<MainWindow>(*m_context);
        add(QStringLiteral("main"), m_main.get());
        // Windows opened through the main window are only listed, not put in m_owned, so the
        // fixture never deletes them itself.
        add(QStringLiteral("stock"), m_main->openStockWindow({}));
        add(QStringLiteral("topTen"), m_main->openTopTenWindow());
        add(QStringLiteral("watchList"), m_main->openWatchListWindow());
        add(QStringLiteral("stockDays"), m_main->openStockDaysWindow(QStringLiteral("005930")));
        // own lists the window and keeps it alive in m_owned until TearDown.
        own(QStringLiteral("login"), std::make_unique<LoginWindow>(*m_context, m_urlOpener));
        own(QStringLiteral("signUp"), std::make_unique<SignUpWindow>(*m_context, m_db, m_deviceKey));
        own(QStringLiteral("lookup"), std::make_unique<AccountLookupWindow>(*m_context, m_db));
        own(QStringLiteral("passwordChange"), std::make_unique<PasswordChangeWindow>(*m_context, m_db));
        own(QStringLiteral("transfer"), std::make_unique<TransferWindow>(*m_context));
        own(QStringLiteral("manual"), std::make_unique<ManualWindow>(m_context->folder));
        own(QStringLiteral("replay"), std::make_unique<ReplayDialog>(*m_context));
        own(QStringLiteral("archiveSettings"),
            std::make_unique<ArchiveSettingsDialog>(KeepChoice{}, m_context->folder.archiveFolder()));
        // A replay's window: the main window's form with the replay's bar at its foot.
        m_replayClock = std::make_unique<ReplayClock>(m_clock, m_clock.now(), 1);
        auto replay = std::make_unique<MainWindow>(
            *m_context, MainWindow::Role::Replay, QDir(m_dir.path()).filePath(QStringLiteral("replay.json")));
        // The bar's end is one hour (3600 seconds) after now: with the clock at 10:15 it ends at
        // 11:15.
        replay->addBar(new ReplayBar(*m_replayClock, m_clock.now().addSecs(3600)));
        own(QStringLiteral("replayWindow"), std::move(replay));
    }

    void TearDown() override {
        // Every window is hidden before any is destroyed; an entry whose widget was already
        // deleted is null through its QPointer and is skipped.
        for (const auto& [name, window] : std::as_const(m_windows)) {
            if (window)
                window->hide();
        }
        // Owned windows go first, then the main window.
        m_owned.clear();
        m_main.reset();
    }

    // ASSERT_NE in a void helper returns only from add, so a null window is reported as a failure,
    // left out of the list, and SetUp carries on.
    void add(const QString& name, QWidget* window) {
        ASSERT_NE(window, nullptr) << name.toStdString();
        m_windows.append({name, window});
    }
    // Linear search; the first entry with that name wins, and nullptr comes back for a name that
    // is not listed, which callers assert against.
    QWidget* windowNamed(const char* name) const {
        for (const auto& [shownName, window] : m_windows) {
            if (shownName == QLatin1String(name))
                return window;
        }
        return nullptr;
    }
    // The pointer is taken for add before the move, while window still holds it.
    void own(const QString& name, std::unique_ptr<QWidget> window) {
        add(name, window.get());
        m_owned.push_back(std::move(window));
    }

    // Declared first among the members, so the folder is removed last, after every window that was
    // given its path.
    QTemporaryDir m_dir;
    test::RecordingMessages m_messages;
    test::SettableClock m_clock;
    test::RecordingUrlOpener m_urlOpener;
    FixedDeviceKey m_deviceKey;
    // One customer database shared by the sign-up, lookup and password-change windows.
    CustomerDb m_db;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<ReplayClock> m_replayClock;
    std::unique_ptr<MainWindow> m_main;
    std::vector<std::unique_ptr<QWidget>> m_owned;
    // QPointer turns an entry null once its widget is deleted, which AClickLandsOnEveryButton
    // checks after each click.
    QList<std::pair<QString, QPointer<QWidget>>> m_windows;
};

// The controls a member sees and works in a form: its named widgets, without
// the containers that hold the layouts (plain widgets, group boxes, a window
// within the window such as the replay's bar) and without the parts Qt builds
// inside a control (a calendar's buttons, a scroll area's viewport).
bool isContainer(const QWidget* widget) {
    // A scroll area and Qt's own scroll-area parts count as holders whether or not they have a
    // layout.
    if (qobject_cast<const QScrollArea*>(widget) ||
        widget->objectName().startsWith(QLatin1String("qt_scrollarea")))
        return true;
    // className is the most derived class that declares Q_OBJECT, so the program's own widgets are
    // matched by their namespace prefix; a plain QWidget without a layout is not a holder and can
    // count as a control.
    const QByteArray type = widget->metaObject()->className();
    return widget->layout() && (type == "QWidget" || type == "QGroupBox" || type == "QStackedWidget" ||
                                type == "QStatusBar" || type.startsWith("vantorel::"));
}

// findChildren is recursive, so every descendant of the window is considered, and each is then
// filtered.
QList<QWidget*> controlsOf(QWidget* window) {
    QList<QWidget*> controls;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* widget : all) {
        const QString name = widget->objectName();
        // Skipped: unnamed widgets, Qt's internal parts, widgets hidden relative to the window,
        // widgets that are windows of their own such as dialogs parented here, holders, and the
        // menu bar.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !widget->isVisibleTo(window) ||
            widget->isWindow() || isContainer(widget) || qobject_cast<QMenuBar*>(widget))
            continue;
        // Climbs from the parent up to the window; any ancestor that is not a holder makes the
        // widget a part of another control. A named field inside a group box inside a plain
        // QWidget with a layout stays a control; a named widget inside a grid is dropped.
        bool inControl = false;
        for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
            inControl = inControl || !isContainer(up);
        if (!inControl)
            controls << widget;
    }
    return controls;
}

// Where the control shows in its window: its rectangle, less what a scroll
// area or another holder cuts off.
QRect inWindow(QWidget* control) {
    // Starts from the control's rectangle in window coordinates and intersects it with each
    // ancestor's in turn. A 100x30 control at 0,90 inside a 200x100 holder at 0,0 spans rows 90 to
    // 119 against 0 to 99, so it shows as 100x10.
    QWidget* window = control->window();
    QRect shown(control->mapTo(window, QPoint(0, 0)), control->size());
    for (QWidget* up = control->parentWidget(); up && up != window; up = up->parentWidget())
        shown &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    return shown;
}

// Gives a label such as "login.idField" for failure messages.
QString describe(const QString& window, const QWidget* control) {
    return window + QLatin1Char('.') + control->objectName();
}

// Closes whatever a click opened over the window (a dialog, a calendar's
// popup), as the member would with Escape.
class OpenedWindowCloser {
public:
    // Every 20 ms it closes the active popup and then the active modal widget. When a click runs a
    // dialog's own event loop, the timer still fires inside that loop, so the dialog closes and
    // the click returns. It keeps running until the closer is destroyed.
    OpenedWindowCloser() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// On the screen this run is given (its size and scale come from the run's
// settings): each window opens inside the available area at the size it
// opens with, its controls neither overlap nor stick out of their place, a
// click lands on every button, and the grids take the room a larger window
// gives.
TEST_F(WindowsTest, EachWindowFitsTheScreenAndItsControlsTheirPlaces) {
    // availableGeometry leaves out task bars and docks and is in logical pixels, the same units as
    // the window geometry compared below.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Printed so a failure can be read against the screen size and scale it ran on.
    std::printf("screen %dx%d logical at scale %.2f\n", area.width(), area.height(),
                QGuiApplication::primaryScreen()->devicePixelRatio());
    for (const auto& [name, window] : std::as_const(m_windows)) {
        SCOPED_TRACE(name.toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // frameGeometry includes the title bar and border, so the decorations must fit inside the
        // area too.
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << "frame " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        // The minimum size must also fit, or the window could not be shrunk onto the screen.
        EXPECT_LE(window->minimumSize().width(), area.width());
        EXPECT_LE(window->minimumSize().height(), area.height());

        const QList<QWidget*> controls = controlsOf(window);
        // Each window must yield at least one control, so the checks below cannot pass by finding
        // nothing.
        ASSERT_FALSE(controls.isEmpty());
        for (QWidget* control : controls) {
            // Both the parent's rect and the control's geometry are in the parent's coordinates,
            // so containment means the control is not cut by its parent's edge.
            const QRect room = control->parentWidget()->rect();
            EXPECT_TRUE(room.contains(control->geometry()))
                << describe(name, control).toStdString() << " is cut";
            EXPECT_GT(control->width(), 0) << describe(name, control).toStdString();
            EXPECT_GT(control->height(), 0) << describe(name, control).toStdString();
            // A button's caption fits on it whole.
            if (auto* button = qobject_cast<QPushButton*>(control)) {
                // The caption's width in the button's own font must be strictly less than the
                // button's width.
                EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width())
                    << describe(name, control).toStdString() << " cuts its caption";
            }
            for (QWidget* other : controls) {
                // other <= control compares pointers, so each pair is checked once and never a
                // control against itself; a pair where one holds the other always overlaps and is
                // skipped.
                if (other <= control || other->isAncestorOf(control) || control->isAncestorOf(other))
                    continue;
                // Only the visible parts are compared, so a control cut off by a scroll area's
                // edge does not count as overlapping a control outside that area.
                EXPECT_FALSE(inWindow(control).intersects(inWindow(other)))
                    << describe(name, control).toStdString() << " overlaps "
                    << other->objectName().toStdString();
            }
        }
    }
}

TEST_F(WindowsTest, AClickLandsOnEveryButton) {
    // Created before the first click so its timer is already running when a click opens something.
    OpenedWindowCloser closer;
    for (const auto& [name, window] : std::as_const(m_windows)) {
        // An earlier click may have deleted the window, leaving its QPointer null.
        if (!window)
            continue;
        SCOPED_TRACE(name.toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (QWidget* control : controlsOf(window)) {
            auto* button = qobject_cast<QAbstractButton*>(control);
            // A disabled button emits no clicked signal, so it is passed over.
            if (!button || !button->isEnabled())
                continue;
            // Scrolled into view first, as the member would.
            for (QWidget* up = button->parentWidget(); up; up = up->parentWidget()) {
                // Every enclosing scroll area, innermost first, scrolls the button into view, so
                // nested areas all end up showing it.
                if (auto* scroll = qobject_cast<QScrollArea*>(up))
                    scroll->ensureWidgetVisible(button);
            }
            // A box or a round button is pressed on its mark, the rest of its
            // row being empty.
            const bool marked = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
            // For a 20-pixel-high check box the press goes to 8,10, near its left edge; other
            // buttons are pressed at their centre.
            const QPoint centre = marked ? QPoint(8, button->height() / 2) : button->rect().center();
            // childAt must return the button itself, so no other widget lies over it at the point
            // pressed.
            EXPECT_EQ(window->childAt(button->mapTo(window, centre)), button)
                << describe(name, button).toStdString() << " is covered";
            // Counts clicked signals; exactly one is expected per press.
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            QTest::mouseClick(button, Qt::LeftButton, {}, centre);
            EXPECT_EQ(clicked.count(), 1) << describe(name, button).toStdString();
            // What the click opened is closed before the next.
            ASSERT_TRUE(test::waitUntil([] {
                return !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
            })) << describe(name, button).toStdString();
            // If the click deleted the window, the rest of the list from controlsOf may point to
            // deleted widgets, so the loop stops.
            if (!window)
                break;
        }
    }
}

TEST_F(WindowsTest, TheGridsAndTheChartTakeTheRoomOfALargerWindow) {
    // The chart is shown first, since controlsOf leaves out hidden widgets and the chart must be
    // found among the growing controls.
    m_main->openStockWindow({})->showChart(true);
    for (const auto& [name, window] : std::as_const(m_windows)) {
        SCOPED_TRACE(name.toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QList<QWidget*> growing;
        for (QWidget* control : controlsOf(window)) {
            if (qobject_cast<StringGrid*>(control) || qobject_cast<StockChart*>(control))
                growing << control;
        }
        if (growing.isEmpty())
            continue;
        // The window is set to its minimum size and given 50 ms for its layout to settle before
        // the small sizes are read.
        window->resize(window->minimumSize());
        QTest::qWait(50);
        QList<QSize> small;
        for (QWidget* control : growing)
            small << control->size();
        // 300 pixels more each way; every grid and chart must then be strictly wider and strictly
        // taller than before.
        window->resize(window->minimumSize() + QSize(300, 300));
        QTest::qWait(50);
        for (int i = 0; i < growing.size(); ++i) {
            EXPECT_GT(growing[i]->width(), small[i].width()) << describe(name, growing[i]).toStdString();
            EXPECT_GT(growing[i]->height(), small[i].height()) << describe(name, growing[i]).toStdString();
        }
        // The buttons keep their size.
        for (QWidget* control : controlsOf(window)) {
            if (auto* button = qobject_cast<QPushButton*>(control)) {
                // A height of at most 50 after the growth shows the extra room went to the grids
                // and the chart rather than to the buttons.
                EXPECT_LE(button->height(), 50) << describe(name, button).toStdString();
            }
        }
    }
}

// A screen reader names every control: by the label beside it, its text or
// its purpose.
TEST_F(WindowsTest, EveryControlHasAnAccessibleName) {
    for (const auto& [name, window] : std::as_const(m_windows)) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (QWidget* control : controlsOf(window)) {
            // Labels and group boxes are passed over: they are not checked for a name of their
            // own.
            if (qobject_cast<QLabel*>(control) || qobject_cast<QGroupBox*>(control))
                continue;
            // A whitespace-only name is trimmed to empty and fails like a missing one.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(accessible, nullptr) << describe(name, control).toStdString();
            EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
                << describe(name, control).toStdString() << " has no name";
        }
    }
}

// Tab goes through each form in the order it is read: top to bottom, left to
// right, the buttons after the fields they act on.
TEST_F(WindowsTest, TabGoesThroughEachFormInReadingOrder) {
    // Each case lists a window's controls by object name in the expected tab order; the window is
    // looked up by the name it was given in SetUp.
    const struct {
        const char* window;
        std::vector<const char*> names;
    } cases[] = {
        {"login", {"idField", "passwordField", "saveIdBox", "signInButton"}},
        {"passwordChange", {"idField", "oldPasswordField", "newPasswordField", "changeButton"}},
        {"lookup",
         {"lookupPhoneField", "lookupMailField", "lookupButton", "resetIdField", "resetPhoneField",
          "temporaryPasswordButton"}},
        {"signUp",
         {"nameField", "idField", "checkIdButton", "passwordField", "mailField", "mailDomainBox", "termsText",
          "termsAgreeButton", "privacyText", "privacyAgreeButton", "commerceText", "commerceAgreeButton",
          "phoneField", "sendCodeButton", "codeField", "verifyCodeButton", "signUpButton"}},
        {"main", {"stockCodeField",    "findButton",     "stockDaysButton", "archiveSettingsButton",
                  "replayButton",      "resetButton",    "logButton",       "watchListButton",
                  "stockWindowButton", "buyPicker",      "buySetButton",    "buyFileField",
                  "buyLoadButton",     "buyGrid",        "sellPicker",      "sellSetButton",
                  "sellFileField",     "sellLoadButton", "sellGrid",        "manualModeButton",
                  "buySortButton",     "topTenButton",   "resultButton",    "resultGrid"}},
        {"stock", {"codeField", "queryButton", "chartButton", "minuteGrid"}},
        {"topTen",
         {"conditionBox", "queryButton", "widthButton", "buyGrid", "sellGrid", "riseThresholdField",
          "riseLog", "fallThresholdField", "fallLog"}},
        {"watchList",
         {"codeField", "addButton", "removeButton", "soundBox", "stockGrid", "topTenBuyBox", "topTenSellBox",
          "sumUpBox", "sumUpField", "sumDownBox", "sumDownField", "jumpBox", "jumpField", "historyGrid",
          "logGrid"}},
        {"replay",
         {"serverSourceButton", "archiveFolderField", "browseButton", "dayCalendar", "startTimeEdit",
          "speedBox", "startButton", "cancelButton"}},
        {"archiveSettings", {"keepBox", "keepDaysField", "saveButton", "cancelButton"}},
        {"transfer", {"fileNameField", "requestButton"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QStringList order;
        for (const char* name : c.names)
            order << QLatin1String(name);
        QWidget* window = windowNamed(c.window);
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // A control the form holds back until it has something to act on
        // (the watch list's rules before a stock is chosen) is passed over.
        QStringList reachable;
        // A name that is not found fails the case; a disabled control is dropped from the expected
        // order, since Tab passes it by.
        for (const QString& control : order) {
            QWidget* widget = window->findChild<QWidget*>(control);
            ASSERT_NE(widget, nullptr) << control.toStdString();
            if (widget->isEnabled())
                reachable << control;
        }
        // Focus starts on the first reachable control, with the reason Tab would give.
        window->findChild<QWidget*>(reachable.first())->setFocus(Qt::TabFocusReason);
        // A control's own parts (a spin box's field, a calendar's grid) stand for it.
        const auto focused = [] {
            // Climbs past widgets whose names start with "qt_", so a spin box's inner field
            // reports the spin box's name.
            QWidget* focus = QApplication::focusWidget();
            while (focus && focus->objectName().startsWith(QLatin1String("qt_")))
                focus = focus->parentWidget();
            return focus ? focus->objectName() : QStringLiteral("(none)");
        };
        QStringList visited{focused()};
        // One entry is recorded per step until as many as expected; comparing the joined strings
        // shows the whole order in a failure.
        while (visited.size() < reachable.size()) {
            // Tab goes through a date's and a time's parts before it leaves them.
            for (int press = 0; press < 8 && focused() == visited.last(); ++press)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << focused();
        }
        EXPECT_EQ(visited.join(QLatin1Char(' ')).toStdString(),
                  reachable.join(QLatin1Char(' ')).toStdString());
        // Hidden so the next window can become active on its own.
        window->hide();
    }
}

// Enter does what a dialog's default button says, Escape what its cancel
// button says.
TEST_F(WindowsTest, EnterAndEscapeDoWhatADialogsButtonsSay) {
    // Each case names a dialog from SetUp, a key to press and the result code finished must carry;
    // Enter is not sent to the replay dialog, whose default button is only checked after the loop.
    const struct {
        const char* dialog;
        Qt::Key key;
        QDialog::DialogCode result;
    } cases[] = {
        {"archiveSettings", Qt::Key_Return, QDialog::Accepted},
        {"archiveSettings", Qt::Key_Escape, QDialog::Rejected},
        {"replay", Qt::Key_Escape, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + QKeySequence(c.key).toString().toStdString());
        auto* dialog = qobject_cast<QDialog*>(windowNamed(c.dialog));
        ASSERT_NE(dialog, nullptr);
        // -1 is neither Accepted nor Rejected, so no result left from an earlier case can match.
        dialog->setResult(-1);
        QSignalSpy finished(dialog, &QDialog::finished);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // The key goes to the focused widget, the path Enter takes to reach a default button; the
        // dialog gets it when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, c.key);
        // finished must fire exactly once, and its argument is the result code compared below.
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished[0][0].toInt(), c.result);
        EXPECT_FALSE(dialog->isVisible());
    }
    // The replay's default button is its start.
    QWidget* replay = windowNamed("replay");
    ASSERT_NE(replay, nullptr);
    EXPECT_TRUE(test::control<QPushButton>(*replay, "startButton")->isDefault());
}

} // namespace
} // namespace vantorel
