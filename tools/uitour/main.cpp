// vantorel-uitour OUT_DIR: runs the real windows offscreen against the local
// stack, opens the manual, fills in the member-service windows, signs in as the
// demo member, loads one minute on both sides, builds the result with a stock
// highlighted, follows that stock and the top ten, watches it, shows it over
// a month of kept days, replays yesterday's morning from an archive folder,
// and saves pictures of the windows. Its clock stands at 10:15:30 of today.
#include "DataServer.h"
#include "Envelope.h"
#include "app/LoginWindow.h"
#include "archive/DayArchiveWriter.h"
#include "common/KoreanLocale.h"
#include "common/MessageBoxes.h"
#include "common/StringGrid.h"
#include "help/ManualAddress.h"
#include "live/StockDaysWindow.h"
#include "live/StockWindow.h"
#include "live/TopTenWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ReplaySession.h"
#include "members/AccountLookupWindow.h"
#include "members/PasswordChangeWindow.h"
#include "members/SignUpWindow.h"
#include "watch/WatchListWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using namespace vantorel;

namespace {

// Prints instead of showing boxes, so that nothing waits for a click.
class PrintedMessages final : public Messages {
public:
    void show(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void standardError(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    QString saveFileName(const QString&) override { return {}; }
};

// The tour's day: the last the exchange was open, in Korea.
QDate tourDay() {
    return ExchangeCalendar().lastOpenDay(SystemClock().now().date());
}

// The tour's morning stands still at 10:15:30, whatever the time it runs at.
class MorningClock final : public Clock {
public:
    QDateTime now() const override { return koreaTime(tourDay(), QTime(10, 15, 30)); }
};

// The notice page, if the stack has one pending, is named rather than opened.
class PrintedUrlOpener final : public UrlOpener {
public:
    void open(const QUrl& url) override {
        std::fprintf(stderr, "would open: %s\n", qPrintable(url.toString()));
    }
};

// The window's control of this object name; the tour stops at one it lacks.
template <typename T> T* child(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        std::fprintf(stderr, "no %s named \"%s\" in %s\n", T::staticMetaObject.className(), name,
                     window.metaObject()->className());
        std::exit(1);
    }
    return found;
}

bool save(QWidget* window, const QString& path) {
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(path));
    return ok;
}

// The member-service windows as the login window's menu opens them, filled in
// the way a member would.
bool saveMemberWindows(LoginWindow& login, const QString& out) {
    child<QAction>(login, "signUpAction")->trigger();
    child<QAction>(login, "lookupAction")->trigger();
    child<QAction>(login, "passwordChangeAction")->trigger();
    const auto& windows = login.serviceWindows();
    auto* signUp = dynamic_cast<SignUpWindow*>(windows[windows.size() - 3].get());
    auto* lookup = dynamic_cast<AccountLookupWindow*>(windows[windows.size() - 2].get());
    auto* change = dynamic_cast<PasswordChangeWindow*>(windows[windows.size() - 1].get());

    // Hangul arrives from the input method as a commit.
    QInputMethodEvent name;
    name.setCommitString(QStringLiteral("홍길동"));
    QApplication::sendEvent(child<QLineEdit>(*signUp, "nameField"), &name);
    QTest::keyClicks(child<QLineEdit>(*signUp, "idField"), QStringLiteral("hong2025"));
    QTest::keyClicks(child<QLineEdit>(*signUp, "passwordField"), QStringLiteral("pw1234"));
    QTest::keyClicks(child<QLineEdit>(*signUp, "mailField"), QStringLiteral("hong2025"));
    QTest::keyClick(child<QComboBox>(*signUp, "mailDomainBox"), Qt::Key_Down);
    for (const char* agree : {"termsAgreeButton", "privacyAgreeButton", "commerceAgreeButton"})
        QTest::mouseClick(child<QRadioButton>(*signUp, agree), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(*signUp, "phoneField"), QStringLiteral("01098765432"));

    // The demo member's phone number.
    QTest::keyClicks(child<QLineEdit>(*lookup, "lookupPhoneField"), QStringLiteral("01000000000"));
    QTest::mouseClick(child<QPushButton>(*lookup, "lookupButton"), Qt::LeftButton);

    QTest::keyClicks(child<QLineEdit>(*change, "idField"), QStringLiteral("demo01"));
    QTest::keyClicks(child<QLineEdit>(*change, "oldPasswordField"), QStringLiteral("1234"));
    QTest::keyClicks(child<QLineEdit>(*change, "newPasswordField"), QStringLiteral("5678"));
    QApplication::processEvents();
    return save(signUp, QDir(out).filePath(QStringLiteral("signup-window.png"))) &&
           save(lookup, QDir(out).filePath(QStringLiteral("lookup-window.png"))) &&
           save(change, QDir(out).filePath(QStringLiteral("password-window.png")));
}

// The morning's files up to the minute, from 09:00, into the folder.
void writeMorning(const QString& folder, const QDateTime& minute) {
    QDir().mkpath(folder);
    dataserver::SyntheticDay day(120, 7, dataserver::DayShape::Full);
    const int last = int(QTime(9, 0).secsTo(minute.time()) / 60);
    for (int m = 0; m <= last; ++m) {
        for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')}) {
            // Leave some stocks out of each side, so that one-sided stocks show too.
            const QList<QByteArray> lines = day.payload(side, minute.date(), m).split('\n');
            const int skip = side == QLatin1Char('B') ? 11 : 7;
            QByteArray payload;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i == 0 || i % skip != 0)
                    payload += lines[i] + '\n';
            }
            QFile f(QDir(folder).filePath(
                side + minute.addSecs(60 * (m - last)).toString(QStringLiteral("yyyyMMdd_HHmm")) +
                QStringLiteral(".dat")));
            f.open(QIODevice::WriteOnly);
            f.write(dataserver::encodeEnvelope(payload.trimmed()));
        }
    }
}

// A month of kept days before today, whole synthetic days of the same stocks
// as the morning's, in the program's archive.
bool keepMonth(const QString& archive) {
    DayArchiveWriter writer(archive);
    QString why;
    if (!writer.open(&why)) {
        std::fprintf(stderr, "the archive cannot be written: %s\n", qPrintable(why));
        return false;
    }
    dataserver::SyntheticDay synthetic(120, 7, dataserver::DayShape::Realistic);
    int kept = 0;
    const ExchangeCalendar calendar;
    for (QDate day = tourDay().addDays(-1); kept < 22; day = day.addDays(-1)) {
        if (!calendar.isOpen(day))
            continue;
        ++kept;
        for (int m = 0; m < dataserver::kMinutesPerDay; ++m) {
            for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')}) {
                const QString name =
                    side +
                    QDateTime(day, QTime(9, 0)).addSecs(60 * m).toString(QStringLiteral("yyyyMMdd_HHmm")) +
                    QStringLiteral(".dat");
                if (!writer.add(name, dataserver::encodeEnvelope(synthetic.payload(side, day, m)), &why,
                                DayArchiveWriter::IndexWrite::Later)) {
                    std::fprintf(stderr, "%s\n", qPrintable(why));
                    return false;
                }
            }
        }
    }
    return writer.writeIndex(&why);
}

// The highlighted stock over the month kept, opened from the main window's
// code field.
bool saveStockDaysWindow(MainWindow& main, const QString& out) {
    child<QPushButton>(main, "stockDaysButton")->click();
    auto* days = qobject_cast<StockDaysWindow*>(main.liveWindows().last());
    if (!days || !QTest::qWaitFor([days] { return days->isLoaded(); }, 10000)) {
        std::fprintf(stderr, "the 지난 날 window did not read the days kept\n");
        return false;
    }
    QTest::qWait(300);
    const bool saved = save(days, QDir(out).filePath(QStringLiteral("heatmap-window.png")));
    days->close();
    return saved;
}

// The watch list with the highlighted stock and its rules; the result of the
// minute before and then the minute again run through them, so that the log
// shows what a member sees when a rule alerts.
bool saveWatchList(MainWindow& main, const QString& code, const QDateTime& minute, const QString& out) {
    WatchListWindow* watch = main.openWatchListWindow();
    QTest::keyClicks(child<QLineEdit>(*watch, "codeField"), code);
    QTest::mouseClick(child<QPushButton>(*watch, "addButton"), Qt::LeftButton);
    qint32 sum = 0;
    const TextGrid& result = main.results().grid();
    for (int r = 1; r < result.rowCount(); ++r) {
        if (result.cell(0, r) == code)
            sum = result.cell(4, r).toInt();
    }
    for (const char* box : {"topTenBuyBox", "sumUpBox", "jumpBox"})
        child<QCheckBox>(*watch, box)->setChecked(true);
    child<QSpinBox>(*watch, "sumUpField")->setValue(sum);
    child<QSpinBox>(*watch, "jumpField")->setValue(1);
    for (const QDateTime& at : {minute.addSecs(-60), minute}) {
        // The pickers hold Korea's reading as UTC's.
        const QDateTime shown(at.date(), at.time(), QTimeZone::utc());
        child<QDateTimeEdit>(main, "buyPicker")->setDateTime(shown);
        child<QDateTimeEdit>(main, "sellPicker")->setDateTime(shown);
        for (const char* button :
             {"buySetButton", "sellSetButton", "buyLoadButton", "sellLoadButton", "resultButton"})
            child<QPushButton>(main, button)->click();
    }
    // The rules' history over the month kept, worked out beside the window.
    if (!QTest::qWaitFor([watch] { return !watch->isTryingKeptDays(); }, 20000))
        std::fprintf(stderr, "the rules' history over the days kept did not come\n");
    QTest::qWait(300);
    const bool saved = save(watch, QDir(out).filePath(QStringLiteral("watchlist-window.png")));
    watch->close();
    return saved;
}

// Yesterday's morning replayed from an archive folder at 30×, in its own
// window with its bar; the tour's clock stands, so the replay stands at 10:15.
bool saveReplayWindow(MainWindow& main, const QString& out) {
    QTemporaryDir archive;
    const QDate yesterday = ExchangeCalendar().lastOpenDay(tourDay().addDays(-1));
    writeMorning(archive.path(), QDateTime(yesterday, QTime(10, 15)));
    ReplaySession* replay = main.openReplay({yesterday, QTime(10, 15), 30, archive.path()});
    MainWindow& window = replay->window();
    child<QRadioButton>(window, "autoModeButton")->click();
    if (!QTest::qWaitFor([&] { return window.results().count() > 0; }, 10000)) {
        std::fprintf(stderr, "the replay built no result\n");
        return false;
    }
    QTest::qWait(300);
    const bool saved = save(&window, QDir(out).filePath(QStringLiteral("replay-window.png")));
    window.close();
    return saved;
}

} // namespace

int main(int argc, char* argv[]) {
    // The pictures show the windows at 100 % on a desktop with room for them
    // all (the offscreen screen is 800 × 600 otherwise).
    QTemporaryFile screens;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && screens.open()) {
        screens.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    QApplication::setQuitOnLastWindowClosed(false);
    // As the program starts: what Qt draws in Korean.
    useKoreanForQt(app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantorel-uitour OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    // A program folder of its own, with the demo minute's two files in place.
    QTemporaryDir folder;
    PrintedMessages messages;
    MorningClock clock;
    AppContext context{messages, clock, ProgramFolder(folder.path()), Config::fromBuild()};
    const QDateTime minute = koreaTime(clock.now().date(), QTime(10, 15));
    writeMorning(context.folder.dataFolder(), minute);
    if (!keepMonth(context.folder.archiveFolder()))
        return 1;

    PrintedUrlOpener urlOpener;
    LoginWindow login(context, urlOpener);
    login.show();
    QTest::keyClicks(child<QLineEdit>(login, "idField"), QStringLiteral("demo01"));
    QTest::keyClicks(child<QLineEdit>(login, "passwordField"), QStringLiteral("1234"));
    QApplication::processEvents();
    if (!save(&login, QDir(out).filePath(QStringLiteral("login-window.png"))))
        return 1;

    // The manual the build wrote, opened from the menu in the tour's program folder.
    QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(kManualFileName),
                QDir(folder.path()).filePath(kManualFileName));
    child<QAction>(login, "manualAction")->trigger();
    QWidget* manual = login.serviceWindows().back().get();
    // The pages are rendered in the background.
    QTest::qWait(1500);
    if (!save(manual, QDir(out).filePath(QStringLiteral("manual-window.png"))))
        return 1;
    manual->close();

    if (!saveMemberWindows(login, out))
        return 1;
    child<QCheckBox>(login, "saveIdBox")->setChecked(false);
    child<QPushButton>(login, "signInButton")->click();
    MainWindow* main = login.mainWindow();
    if (!main) {
        std::fprintf(stderr,
                     "the demo member could not sign in: is the local stack up (scripts/stack up)?\n");
        return 1;
    }
    const QDateTime shown(minute.date(), minute.time(), QTimeZone::utc());
    child<QDateTimeEdit>(*main, "buyPicker")->setDateTime(shown);
    child<QDateTimeEdit>(*main, "sellPicker")->setDateTime(shown);
    for (const char* button :
         {"buySetButton", "sellSetButton", "buyLoadButton", "sellLoadButton", "resultButton"})
        child<QPushButton>(*main, button)->click();
    // Highlight a stock that is on both sides, a few rows down.
    const TextGrid& total = main->results().grid();
    auto* stockCode = child<QLineEdit>(*main, "stockCodeField");
    for (int r = 4; r < total.rowCount(); ++r) {
        if (total.cell(2, r) != QLatin1String("0") && total.cell(3, r) != QLatin1String("0")) {
            stockCode->setText(total.cell(0, r));
            break;
        }
    }
    QApplication::processEvents();
    if (!save(main, QDir(out).filePath(QStringLiteral("main-window.png"))))
        return 1;

    // The highlighted stock through the morning, with and without its chart.
    StockWindow* stock = main->openStockWindow(stockCode->text());
    QTest::keyClick(child<QLineEdit>(*stock, "codeField"), Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return stock->isFollowing(); }, 10000)) {
        std::fprintf(stderr, "the single-stock query did not finish\n");
        return 1;
    }
    QTest::qWait(300);
    if (!save(stock, QDir(out).filePath(QStringLiteral("stock-window.png"))))
        return 1;
    QTest::mouseClick(child<QPushButton>(*stock, "chartButton"), Qt::LeftButton);
    QTest::qWait(500);
    if (!save(stock, QDir(out).filePath(QStringLiteral("stock-window-chart.png"))))
        return 1;

    // The top-10 window, following the result.
    QTest::mouseClick(child<QPushButton>(*main, "topTenButton"), Qt::LeftButton);
    auto* top = qobject_cast<TopTenWindow*>(main->liveWindows().last());
    QTest::mouseClick(child<QPushButton>(*top, "queryButton"), Qt::LeftButton);
    QTest::qWait(400);
    if (!save(top, QDir(out).filePath(QStringLiteral("top10-window.png"))))
        return 1;
    if (!saveWatchList(*main, stockCode->text(), minute, out) || !saveStockDaysWindow(*main, out))
        return 1;
    return saveReplayWindow(*main, out) ? 0 : 1;
}
