// The program as main() runs it, from wherever this executable was copied (its
// folder decides where the member's files go, as it does for the program), with
// the test's servers and clock, driven the way a member drives it. It tells on
// standard output what happened, one line each:
//   activated <window>   a window became the active one
//   message <text>       a box the program showed
//   signed-in            the main window is up
//   fetched <file>       the first snapshot file is in the data folder
// and takes commands on standard input, one line each:
//   other                opens another window and activates it
//   close                closes the front window (the main window once signed in)
//   open-log             presses "기록 보기" in the notice of an earlier run's crash
//   windows              tells "windows <name> <name> ...", the windows shown, sorted
//
// program_driver [--database FILE] [--data-port N] [--now YYYY-MM-DDTHH:MM:SS]
//                [--sign-in ID PASSWORD]
// FILE holds the member database's settings, one base64 "Key=Value" line each.

#include "app/LoginWindow.h"
#include "app/Program.h"
#include "common/ProgramFolder.h"
#include "mainwindow/MainWindow.h"
#include "support/Controls.h"
#include "support/SettableClock.h"
#include "support/Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace vantorel {
namespace {

void tell(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class PrintedMessages final : public Messages {
public:
    void show(const QString& text) override { tell(QStringLiteral("message ") + text); }
    void standardError(const QString& text) override { tell(QStringLiteral("message ") + text); }
    QString saveFileName(const QString&) override { return {}; }
};

class ActivationTeller : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            tell(QStringLiteral("activated ") + watched->objectName());
        return QObject::eventFilter(watched, event);
    }
};

LoginWindow* loginWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* login = qobject_cast<LoginWindow*>(widget))
            return login;
    }
    return nullptr;
}

// Polls until `done` holds, then runs `then`.
void whenTrue(std::function<bool()> done, std::function<void()> then) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, done = std::move(done), then = std::move(then)] {
        if (!done())
            return;
        timer->deleteLater();
        then();
    });
    timer->start(50);
}

QString firstFileIn(const QString& folder) {
    QDirIterator files(folder, QDir::Files);
    return files.hasNext() ? files.next() : QString();
}

void signIn(const QString& id, const QString& password) {
    LoginWindow* login = loginWindow();
    test::retypeText(test::control<QLineEdit>(*login, "idField"), id);
    test::retypeText(test::control<QLineEdit>(*login, "passwordField"), password);
    auto* saveId = test::control<QCheckBox>(*login, "saveIdBox");
    if (!saveId->isChecked())
        QTest::mouseClick(saveId, Qt::LeftButton);
    QTest::mouseClick(test::control<QPushButton>(*login, "signInButton"), Qt::LeftButton);
    whenTrue([login] { return login->mainWindow() && login->mainWindow()->isVisible(); },
             [] {
                 tell(QStringLiteral("signed-in"));
                 const QString data = ProgramFolder::ofExecutable().dataFolder();
                 whenTrue([data] { return !firstFileIn(data).isEmpty(); },
                          [data] { tell(QStringLiteral("fetched ") + firstFileIn(data)); });
             });
}

void obey(const QByteArray& command, QWidget& other) {
    LoginWindow* login = loginWindow();
    if (command == "other") {
        other.show();
        other.activateWindow();
    } else if (command == "windows") {
        QStringList names;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                names << widget->objectName();
        }
        names.sort();
        tell(QStringLiteral("windows ") + names.join(u' '));
    } else if (command == "open-log") {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("crashNoticeBox") && widget->isVisible())
                QTest::mouseClick(test::control<QPushButton>(*widget, "crashNoticeLogButton"),
                                  Qt::LeftButton);
        }
    } else if (command == "close" && login) {
        if (login->mainWindow() && login->mainWindow()->isVisible())
            login->mainWindow()->close();
        else
            login->close();
    }
}

} // namespace
} // namespace vantorel

int main(int argc, char* argv[]) {
    using namespace vantorel;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareApplication();

    Config config{{}, QStringLiteral("127.0.0.1"), 1};
    test::SettableClock fixedClock;
    SystemClock systemClock;
    const Clock* clock = &systemClock;
    QString id;
    QString password;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--database")) {
            QFile file(args[++i]);
            if (file.open(QIODevice::ReadOnly))
                config.databaseSettings =
                    QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        } else if (args[i] == QLatin1String("--data-port")) {
            config.dataServerPort = quint16(args[++i].toUInt());
        } else if (args[i] == QLatin1String("--now")) {
            fixedClock.set(QDateTime::fromString(args[++i], Qt::ISODate));
            clock = &fixedClock;
        } else if (args[i] == QLatin1String("--sign-in") && i + 2 < args.size()) {
            id = args[++i];
            password = args[++i];
        }
    }

    QWidget other;
    other.setObjectName(QStringLiteral("OtherWindow"));
    ActivationTeller activations;
    app.installEventFilter(&activations);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[256];
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(bytes, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            obey(pending.left(end), other);
            pending.remove(0, end + 1);
        }
    });
    if (!id.isEmpty())
        QTimer::singleShot(0, [&] { signIn(id, password); });

    PrintedMessages messages;
    return runProgram(messages, *clock, config);
}
