#include "DataServerProcess.h"
#include "archive/DayArchiveWriter.h"
#include "common/ReplayClock.h"
#include "live/TopTenWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ReplayDialog.h"
#include "mainwindow/ReplaySession.h"
#include "snapshots/SchedulerWindow.h"
#include "snapshots/TransferWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/SettableClock.h"
#include "support/Snapshots.h"
#include "watch/WatchList.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel {
namespace {

using test::control;
using test::waitUntil;

const QDate kReplayDay(2025, 7, 1);
const QDate kToday(2025, 7, 2);
const QDateTime kLiveStart(kToday, QTime(10, 15, 20));

// Today's main window on a clock the test moves; it is also the base of every
// replay's clock, so a second of it is a minute of a replay at 60×.
class ReplayWindowTest : public ::testing::Test {
protected:
    void SetUp() override { m_clock.set(kLiveStart); }

    void openLive(quint16 dataPort) {
        m_context =
            std::make_unique<AppContext>(AppContext{m_messages, m_clock, ProgramFolder(m_dir.path()),
                                                    Config{{}, QStringLiteral("127.0.0.1"), dataPort}});
        m_live = std::make_unique<MainWindow>(*m_context);
        m_live->show();
    }
    // Moves the base clock on by this many milliseconds.
    void advance(qint64 ms) {
        m_elapsedMs += ms;
        m_clock.set(kLiveStart.addMSecs(m_elapsedMs));
    }
    static void click(const QObject& window, const char* button) {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }
    static void choose(const QObject& window, const char* radioButton) {
        QTest::mouseClick(control<QRadioButton>(window, radioButton), Qt::LeftButton, {}, QPoint(6, 9));
    }
    // "다시보기", then the dialog filled in as the member does: the source, the
    // calendar's day (the source's last one), 09:00, 60×, "시작".
    ReplaySession* startReplay(const QString& archiveFolder) {
        click(*m_live, "replayButton");
        auto* dialog = m_live->findChild<ReplayDialog*>();
        if (!dialog || !waitUntil([&] { return dialog->isVisible(); }))
            return nullptr;
        if (!archiveFolder.isEmpty()) {
            choose(*dialog, "archiveSourceButton");
            QTest::keyClicks(control<QLineEdit>(*dialog, "archiveFolderField"), archiveFolder);
        }
        QTest::keyClick(control<QComboBox>(*dialog, "speedBox"), Qt::Key_Down);
        click(*dialog, "startButton");
        const QList<ReplaySession*> replays = m_live->replays();
        return replays.size() == 1 ? replays.first() : nullptr;
    }
    static QString barText(const MainWindow& replay) {
        return control<QLabel>(replay, "replayTimeLabel")->text();
    }
    static QStringList filesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir m_dir;
    test::RecordingMessages m_messages;
    test::SettableClock m_clock;
    qint64 m_elapsedMs = 0;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_live;
};

// A buy and a sell file of the replay day's minute (09:00 + m): 111111 on the
// buy side only, growing; 222222 on both; 444444 on the sell side only; from
// 09:03 a strong 333333 on the buy side.
void writeArchiveMinute(const QString& folder, int m) {
    const QString stem = QDateTime(kReplayDay, QTime(9, m)).toString(QStringLiteral("yyyyMMdd_HHmm"));
    const QByteArray time = QByteArray::number(900 + m).rightJustified(4, '0') + "00";
    QList<QByteArray> buy{time + ",111111,가," + QByteArray::number(5 + m), time + ",222222,나,3"};
    if (m >= 3)
        buy << time + ",333333,다,30";
    const QList<QByteArray> sell{time + ",222222,나,1", time + ",444444,라," + QByteArray::number(4 + m)};
    for (const auto& [side, lines] :
         {std::pair{QStringLiteral("B"), buy}, std::pair{QStringLiteral("S"), sell}}) {
        QFile f(QDir(folder).filePath(side + stem + QStringLiteral(".dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(test::snapshotFile(lines));
    }
}

QString resultBuyOf(const MainWindow& window, const QString& code) {
    const TextGrid& result = window.results().grid();
    for (int r = 1; r < result.rowCount(); ++r) {
        if (result.cell(0, r) == code)
            return result.cell(2, r);
    }
    return {};
}

TEST_F(ReplayWindowTest, AReplayWindowAndItsTopTenFollowAnArchiveMinuteByMinute) {
    QTemporaryDir archive;
    for (int m = 0; m <= 3; ++m)
        writeArchiveMinute(archive.path(), m);
    openLive(1);
    // The member's watch list, not one in the replay's own folder.
    QFile watched(m_context->folder.watchListFile());
    ASSERT_TRUE(watched.open(QIODevice::WriteOnly));
    watched.write(R"({"stocks":[{"code":"111111","rules":[]}]})");
    watched.close();
    ReplaySession* session = startReplay(archive.path());
    ASSERT_NE(session, nullptr);
    MainWindow* replay = &session->window();
    ASSERT_EQ(replay->watchList().stocks().size(), 1);
    EXPECT_EQ(replay->watchList().stocks()[0].code, QStringLiteral("111111"));
    EXPECT_EQ(replay->role(), MainWindow::Role::Replay);
    EXPECT_TRUE(replay->windowTitle().startsWith(QStringLiteral("다시보기 2025-07-01")));
    EXPECT_TRUE(replay->isVisible());
    EXPECT_FALSE(control<QPushButton>(*replay, "replayButton")->isVisible());
    EXPECT_EQ(barText(*replay), QStringLiteral("다시보기 2025-07-01 09:00:00 ×60"));

    choose(*replay, "autoModeButton");
    click(*replay, "topTenButton");
    QPointer<TopTenWindow> top = qobject_cast<TopTenWindow*>(replay->liveWindows().last());
    ASSERT_TRUE(top);
    // Not to be taken for today's top-10 window.
    EXPECT_TRUE(top->windowTitle().startsWith(QStringLiteral("다시보기 2025-07-01 - ")))
        << top->windowTitle().toStdString();
    click(*top, "queryButton");

    // Each second of the base clock is a minute of the replay. The pickers'
    // starting 09:00 is no run: the auto mode makes 09:00's first, once.
    ASSERT_TRUE(
        waitUntil([&] { return resultBuyOf(*replay, QStringLiteral("111111")) == QStringLiteral("5"); }));
    test::spin(300);
    EXPECT_EQ(replay->results().count(), 2);
    const QStringList topBuyCode{
        {}, QStringLiteral("111111"), QStringLiteral("111111"), QStringLiteral("333333")};
    for (int m = 1; m <= 3; ++m) {
        advance(1000);
        const QString buy = QString::number(5 + m);
        ASSERT_TRUE(waitUntil([&] {
            return resultBuyOf(*replay, QStringLiteral("111111")) == buy &&
                   top->seenResultCount() == replay->results().count() &&
                   top->lists().buy().cell(0, 1) == topBuyCode[m];
        })) << "minute "
            << m;
        EXPECT_EQ(barText(*replay), QStringLiteral("다시보기 2025-07-01 09:0%1:00 ×60").arg(m));
        EXPECT_EQ(top->lists().sell().cell(0, 1), QStringLiteral("444444"));
    }
    // Today's window saw none of it.
    EXPECT_EQ(m_live->results().count(), 0);
    EXPECT_EQ(filesIn(m_context->folder.dataFolder()), QStringList());
}

// The days the program kept ("지난 날 보관") replay as a folder `follow` wrote:
// the dialog offers them, and the minutes come out byte for byte.
TEST_F(ReplayWindowTest, ADayKeptInTheProgramsArchiveReplaysMinuteByMinute) {
    QTemporaryDir follow;
    for (int m = 0; m <= 2; ++m)
        writeArchiveMinute(follow.path(), m);
    openLive(1);
    const QString kept = m_context->folder.archiveFolder();
    {
        DayArchiveWriter writer(kept);
        for (const QString& name : filesIn(follow.path())) {
            QString why;
            ASSERT_TRUE(writer.addFile(QDir(follow.path()).filePath(name), &why)) << why.toStdString();
        }
    }
    click(*m_live, "replayButton");
    auto* dialog = m_live->findChild<ReplayDialog*>();
    ASSERT_TRUE(dialog && waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(control<QLineEdit>(*dialog, "archiveFolderField")->text(), QDir::toNativeSeparators(kept));
    EXPECT_TRUE(control<QRadioButton>(*dialog, "serverSourceButton")->isChecked());
    choose(*dialog, "archiveSourceButton");
    EXPECT_EQ(control<QCalendarWidget>(*dialog, "dayCalendar")->selectedDate(), kReplayDay);
    QTest::keyClick(control<QComboBox>(*dialog, "speedBox"), Qt::Key_Down);
    click(*dialog, "startButton");
    ASSERT_EQ(m_live->replays().size(), 1);
    MainWindow& replay = m_live->replays().first()->window();
    const QString replayData = ProgramFolder(m_live->replays().first()->folder()).dataFolder();
    choose(replay, "autoModeButton");
    for (int m = 1; m <= 2; ++m) {
        advance(1000);
        ASSERT_TRUE(waitUntil([&] {
            return resultBuyOf(replay, QStringLiteral("111111")) == QString::number(5 + m);
        })) << "minute "
            << m;
    }
    for (const QString& name : filesIn(follow.path())) {
        QFile original(QDir(follow.path()).filePath(name));
        QFile copied(QDir(replayData).filePath(name));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly))
            << name.toStdString();
        EXPECT_EQ(copied.readAll(), original.readAll()) << name.toStdString();
    }
}

TEST_F(ReplayWindowTest, PauseNextMinuteResumeAndTheDaysEndInTheBar) {
    QTemporaryDir archive;
    openLive(1);
    ReplaySession* session = m_live->openReplay({kReplayDay, QTime(15, 17, 30), 60, archive.path()});
    const MainWindow& replay = session->window();
    test::spin(150);
    EXPECT_EQ(barText(replay), QStringLiteral("다시보기 2025-07-01 15:17:30 ×60"));

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* shown;
        bool paused;
        bool ended;
    };
    const std::vector<Step> steps{
        {"half a second runs 30 s", [&] { advance(500); }, "15:18:00", false, false},
        {"pause", [&] { click(replay, "pauseButton"); }, "15:18:00", true, false},
        {"time stands while paused", [&] { advance(2000); }, "15:18:00", true, false},
        {"next minute, still paused", [&] { click(replay, "nextMinuteButton"); }, "15:19:00", true, false},
        {"resume", [&] { click(replay, "resumeButton"); }, "15:19:00", false, false},
        {"past the day's end the replay stands at 15:20", [&] { advance(3000); }, "15:20:00", true, true},
        {"and stays there", [&] { advance(3000); }, "15:20:00", true, true},
    };
    for (const Step& step : steps) {
        step.act();
        test::spin(150);
        EXPECT_EQ(barText(replay),
                  QStringLiteral("다시보기 2025-07-01 %1 ×60").arg(QLatin1String(step.shown)))
            << step.what;
        EXPECT_EQ(session->clock().isPaused(), step.paused) << step.what;
        EXPECT_EQ(control<QPushButton>(replay, "pauseButton")->isEnabled(), !step.paused && !step.ended)
            << step.what;
        EXPECT_EQ(control<QPushButton>(replay, "resumeButton")->isEnabled(), step.paused && !step.ended)
            << step.what;
        EXPECT_EQ(control<QPushButton>(replay, "nextMinuteButton")->isEnabled(), !step.ended) << step.what;
        EXPECT_EQ(control<QLabel>(replay, "replayStateLabel")
                      ->text()
                      .contains(QStringLiteral("다시보기가 끝났습니다")),
                  step.ended)
            << step.what;
    }
}

TEST_F(ReplayWindowTest, AProblemWithAnArchiveFileFitsTheBarAndIsWholeInItsTooltip) {
    QTemporaryDir archive;
    writeArchiveMinute(archive.path(), 0);
    // 09:01: the buy file never came, the sell file is some web page.
    QFile garbled(QDir(archive.path()).filePath(QStringLiteral("S20250701_0901.dat")));
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    garbled.write("<html><body>502 Bad Gateway</body></html>");
    garbled.close();
    openLive(1);
    ReplaySession* session = startReplay(archive.path());
    ASSERT_TRUE(session);
    const MainWindow& replay = session->window();
    advance(1000);
    const QLabel* state = control<QLabel>(replay, "replayStateLabel");
    const QString whole = QStringLiteral("S20250701_0901.dat: 해독할 수 없습니다: base64 텍스트가 아닙니다");
    ASSERT_TRUE(waitUntil([&] { return state->toolTip() == whole; })) << state->toolTip().toStdString();
    EXPECT_TRUE(state->text().startsWith(QStringLiteral("S20250701_0901.dat")))
        << state->text().toStdString();
    EXPECT_LE(state->fontMetrics().horizontalAdvance(state->text()), state->width())
        << state->text().toStdString();
    click(replay, "pauseButton");
    EXPECT_EQ(state->text(), QStringLiteral("일시정지"));
    EXPECT_TRUE(state->toolTip().isEmpty());
}

// A replay from the data server: its own transfer and scheduler fill its own
// folder with the earlier day while today's window, folder and scheduler go on
// as before; closing it removes its folder and its windows, and only it.
// A click on the calendar's day as the member sees it: the first cell that
// reads the day's number.
void clickDay(QCalendarWidget& calendar, int day) {
    auto* view = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    const QAbstractItemModel* days = view->model();
    for (int row = 1; row < days->rowCount(); ++row) {
        for (int column = 0; column < days->columnCount(); ++column) {
            const QModelIndex cell = days->index(row, column);
            if (cell.data().toInt() == day) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
                return;
            }
        }
    }
    ADD_FAILURE() << "no day " << day << " in the calendar";
}

// The data server has no Saturdays nor Sundays: the calendar never lands on one.
TEST_F(ReplayWindowTest, TheDataServersCalendarOffersNoWeekends) {
    const Config config{{}, QStringLiteral("127.0.0.1"), 1};
    // On a Monday yesterday was a Sunday: the Friday before is the last day.
    m_clock.set(QDateTime(QDate(2025, 7, 7), QTime(10, 0)));
    AppContext onMonday{m_messages, m_clock, ProgramFolder(m_dir.path()), config};
    ReplayDialog monday(onMonday);
    EXPECT_EQ(monday.choice().day, QDate(2025, 7, 4));
    EXPECT_EQ(control<QCalendarWidget>(monday, "dayCalendar")->maximumDate(), QDate(2025, 7, 4));

    m_clock.set(QDateTime(QDate(2025, 7, 16), QTime(10, 0)));
    AppContext context{m_messages, m_clock, ProgramFolder(m_dir.path()), config};
    ReplayDialog dialog(context);
    dialog.show();
    auto* calendar = control<QCalendarWidget>(dialog, "dayCalendar");
    QWidget* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    EXPECT_EQ(dialog.choice().day, QDate(2025, 7, 15));
    const struct {
        const char* what;
        std::function<void()> act;
        QDate day;
    } steps[] = {
        {"a click on Saturday, back from Tuesday", [&] { clickDay(*calendar, 12); }, QDate(2025, 7, 11)},
        {"right from Friday", [&] { QTest::keyClick(days, Qt::Key_Right); }, QDate(2025, 7, 14)},
        {"left from Monday", [&] { QTest::keyClick(days, Qt::Key_Left); }, QDate(2025, 7, 11)},
        {"a click on Sunday, back", [&] { clickDay(*calendar, 6); }, QDate(2025, 7, 4)},
        {"a click on a weekday", [&] { clickDay(*calendar, 9); }, QDate(2025, 7, 9)},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(dialog.choice().day, step.day) << step.what;
    }
}

// Seollal 2026 closed the exchange Monday to Wednesday: greyed as weekends are,
// and passed over the way the member goes.
TEST_F(ReplayWindowTest, TheDataServersCalendarOffersNoDayTheExchangeWasClosed) {
    const Config config{{}, QStringLiteral("127.0.0.1"), 1};
    m_clock.set(QDateTime(QDate(2026, 2, 24), QTime(10, 0)));
    AppContext context{m_messages, m_clock, ProgramFolder(m_dir.path()), config};
    ReplayDialog dialog(context);
    dialog.show();
    auto* calendar = control<QCalendarWidget>(dialog, "dayCalendar");
    QWidget* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    EXPECT_EQ(dialog.choice().day, QDate(2026, 2, 23));
    const QColor greyed = dialog.palette().color(QPalette::Disabled, QPalette::Text);
    for (const QDate& closed : {QDate(2026, 2, 16), QDate(2026, 2, 17), QDate(2026, 2, 18)})
        EXPECT_EQ(calendar->dateTextFormat(closed).foreground().color(), greyed) << closed.day();
    EXPECT_NE(calendar->dateTextFormat(QDate(2026, 2, 19)).foreground().color(), greyed);
    const struct {
        const char* what;
        std::function<void()> act;
        QDate day;
    } steps[] = {
        {"a click on the holiday, back from Monday", [&] { clickDay(*calendar, 17); }, QDate(2026, 2, 13)},
        {"right from Friday, over the weekend and the holidays",
         [&] { QTest::keyClick(days, Qt::Key_Right); }, QDate(2026, 2, 19)},
        {"left from Thursday", [&] { QTest::keyClick(days, Qt::Key_Left); }, QDate(2026, 2, 13)},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(dialog.choice().day, step.day) << step.what;
    }
}

// A day the data server has no file of (a holiday) says so in the bar once its
// first minute is refused, and only once.
TEST_F(ReplayWindowTest, ADayTheServerHasNothingForSaysSoInTheBarOnce) {
    QTemporaryDir nothing;
    dataserver::DataServerProcess server{{QStringLiteral("--root"), nothing.path(), QStringLiteral("--now"),
                                          QStringLiteral("2025-07-02T10:30:00")}};
    openLive(server.port());
    QPointer<ReplaySession> session = startReplay({});
    ASSERT_TRUE(session);
    MainWindow& replay = session->window();
    const QLabel* state = control<QLabel>(replay, "replayStateLabel");
    ASSERT_TRUE(waitUntil([&] { return !state->text().isEmpty(); }, 10000));
    EXPECT_EQ(state->toolTip(), QStringLiteral("데이터 서버에 2025-07-01의 파일이 없습니다."));
    // Paused and resumed, the state is clear; the next minutes are refused as
    // well, and the bar is not told again.
    click(replay, "pauseButton");
    click(replay, "resumeButton");
    EXPECT_TRUE(state->text().isEmpty());
    advance(3000);
    test::spin(1500);
    EXPECT_TRUE(state->text().isEmpty()) << state->text().toStdString();
}

TEST_F(ReplayWindowTest, TodayIsUntouchedAndClosingTheReplayFreesWhatItMade) {
    dataserver::DataServerProcess server{{QStringLiteral("--synthetic"), QStringLiteral("--stocks"),
                                          QStringLiteral("40"), QStringLiteral("--now"),
                                          QStringLiteral("2025-07-02T10:30:00")}};
    openLive(server.port());
    TransferWindow liveTransfer(*m_context);
    m_live->attachTransferWindow(&liveTransfer);
    SchedulerWindow liveScheduler(*m_context, liveTransfer);
    const QString liveData = m_context->folder.dataFolder();
    // Today's backlog, 09:00 to 10:15.
    ASSERT_TRUE(waitUntil([&] { return filesIn(liveData).size() == 2 * 76; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return liveTransfer.engine().isConnected(); }));
    QSignalSpy liveReplies(&liveTransfer.engine(), &TransferEngine::replyHandled);
    const QStringList liveFiles = filesIn(liveData);

    QPointer<ReplaySession> session = startReplay({});
    ASSERT_TRUE(session);
    QPointer<MainWindow> replay = &session->window();
    const QString replayFolder = session->folder();
    const QString replayData = ProgramFolder(replayFolder).dataFolder();
    EXPECT_NE(replayData, liveData);
    choose(*replay, "autoModeButton");
    click(*replay, "stockWindowButton");
    QPointer<QWidget> stock = replay->liveWindows().last();

    // 09:00 of the day before, then a second of the base clock later 09:01,
    // the auto mode's first run.
    const QStringList firstMinutes{QStringLiteral("B20250701_0900.dat"),
                                   QStringLiteral("S20250701_0900.dat")};
    ASSERT_TRUE(waitUntil([&] { return filesIn(replayData) == firstMinutes; }));
    advance(1000);
    ASSERT_TRUE(waitUntil([&] { return filesIn(replayData).size() == 4 && replay->results().count() == 2; }));
    EXPECT_EQ(filesIn(replayData).last(), QStringLiteral("S20250701_0901.dat"));

    // Today: the same files, no answer handled for it meanwhile, its window as it was.
    EXPECT_EQ(filesIn(liveData), liveFiles);
    EXPECT_EQ(liveReplies.count(), 0);
    EXPECT_TRUE(liveScheduler.scheduler().backlogHasRun());
    EXPECT_EQ(m_live->results().count(), 0);
    EXPECT_EQ(control<QDateTimeEdit>(*m_live, "buyPicker")->dateTime(),
              QDateTime(kToday, QTime(9, 0), QTimeZone::utc()));

    replay->close();
    ASSERT_TRUE(waitUntil([&] { return !session && !replay && !stock; }));
    EXPECT_FALSE(QFileInfo::exists(replayFolder));
    EXPECT_TRUE(m_live->replays().isEmpty());
    EXPECT_TRUE(m_live->isVisible());
    EXPECT_EQ(filesIn(liveData), liveFiles);
    // The replay window's place went with its folder, not into today's layout.
    EXPECT_FALSE(QFileInfo::exists(m_context->folder.layoutFile()));

    // Today's scheduler still follows today: its next minute comes as before.
    m_clock.set(QDateTime(kToday, QTime(10, 16, 1)));
    EXPECT_TRUE(waitUntil([&] { return filesIn(liveData).size() == liveFiles.size() + 2; }));
}

} // namespace
} // namespace vantorel
