#include "app/Program.h"

#include "app/LoginWindow.h"
#include "app/ParentConsole.h"
#include "common/DesktopUrlOpener.h"
#include "common/Diagnostics.h"
#include "common/Error.h"
#include "common/KoreanLocale.h"
#include "common/Leftovers.h"
#include "common/QuitOnSignal.h"
#include "common/SingleInstance.h"
#include "common/TradingClock.h"
#include "common/WindowStyle.h"
#include "help/ServiceClockCheck.h"
#include "log/CrashReport.h"
#include "log/Log.h"
#include "log/LogHandler.h"
#include "log/LogWriter.h"
#include "mainwindow/LogWindow.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSysInfo>

#include <cstdio>
#include <cstring>
#include <memory>

namespace vantorel {

namespace {

const char kHelp[] =
    "사용법: vantorel [--help | --version | --diagnostics FILE]\n"
    "\n"
    "모르윅 프로그램(Vantorel): 회원 전용 주식 신호 스냅숏 서비스의 데스크톱 프로그램입니다.\n"
    "인자 없이 시작하면 로그인 창이 열립니다. 같은 사용자가 다시 시작하면 새 창을 열지 않고\n"
    "실행 중인 프로그램의 창을 앞으로 가져옵니다.\n"
    "\n"
    "  --help     이 도움말을 보이고 끝냅니다\n"
    "  --version  판 번호를 보이고 끝냅니다\n"
    "  --diagnostics FILE\n"
    "             지원팀에 보낼 진단 파일(.tar.gz: 기록, 오류 보고서, 설정)을 쓰고 끝냅니다\n"
    "\n"
    "파일: 실행 파일 옆에 settings.ini가 있거나 그 폴더에 쓸 수 있으면(설치하지 않은 프로그램)\n"
    "모든 파일이 실행 파일 옆에 있습니다. 설치한 프로그램은 사용자 폴더를 씁니다:\n"
    "  ~/.config/Vantorel/        settings.ini, layout.json, watchlist.json\n"
    "  ~/.local/share/Vantorel/Data   받은 스냅숏 파일 (프로그램을 닫으면 지웁니다)\n"
    "  ~/.local/share/Vantorel/log    하루 한 파일의 기록(14일, 모두 50 MB까지)과 오류 보고서\n";

// vantorel --diagnostics FILE: answers without a display, as --version does;
// with one, the bundle tells its screens.
int writeDiagnosticsFile(int argc, char* argv[], const QString& file) {
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const std::unique_ptr<QCoreApplication> app = display ? std::make_unique<QGuiApplication>(argc, argv)
                                                          : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
    try {
        writeDiagnostics(ProgramFolder::ofExecutable(),
                         display ? describeScreens()
                                 : QStringLiteral("(no display: written from the command line)"),
                         file);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.text().toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", QFile::encodeName(file).constData());
    return 0;
}

// The log of the day, from the claim on: the program's own writer, the crash
// handler beside it, and the start's line.
std::unique_ptr<LogWriter> startLog(const ProgramFolder& folder) {
    const QString folderPath = logFolder(folder);
    QDir().mkpath(folderPath);
    auto writer = std::make_unique<LogWriter>(folderPath);
    installLogHandler({writer.get(), false});
    installCrashHandler(folderPath, QStringLiteral(VANTOREL_VERSION));
    qCInfo(lcApp).noquote() << "vantorel" << VANTOREL_VERSION << "starts; Qt" << qVersion() << "on"
                            << QSysInfo::prettyProductName() << QSysInfo::kernelVersion() << ";"
                            << (folder.isPortable() ? "portable" : "installed") << "; config"
                            << folder.configFolder() << "; data" << folder.dataLocation() << "; log"
                            << folderPath;
    return writer;
}

// A crash of an earlier run, told once: where its report is, and the 기록 window.
void tellOfCrashes(const QStringList& reports, const ProgramFolder& folder, QWidget* over) {
    if (reports.isEmpty())
        return;
    qCWarning(lcApp).noquote() << "the last run closed unexpectedly; report:"
                               << reports.join(QStringLiteral(", "));
    auto* box =
        new QMessageBox(QMessageBox::Warning, QApplication::applicationName(),
                        QStringLiteral("지난번에 프로그램이 예기치 않게 종료되었습니다.\n오류 보고서: %1")
                            .arg(QDir::toNativeSeparators(reports.last())),
                        QMessageBox::Ok, over);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("crashNoticeBox"));
    QPushButton* open = box->addButton(QStringLiteral("기록 보기"), QMessageBox::ActionRole);
    open->setObjectName(QStringLiteral("crashNoticeLogButton"));
    QObject::connect(open, &QPushButton::clicked, over, [folder] { LogWindow::showFor(folder); });
    box->open();
}

} // namespace

std::optional<int> answerCommandLine(int argc, char* argv[]) {
    if (argc > 1)
        writeToParentConsole();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--diagnostics") == 0) {
            if (i + 1 >= argc) {
                std::fputs("vantorel --diagnostics FILE: 파일 이름이 없습니다\n", stderr);
                return 2;
            }
            return writeDiagnosticsFile(argc, argv, QFile::decodeName(argv[i + 1]));
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vantorel %s\n", VANTOREL_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    return std::nullopt;
}

void prepareApplication() {
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    // The desktop entry's name: the desktop groups the windows under its icon.
    QApplication::setDesktopFileName(QStringLiteral("com.morwick.Vantorel"));
    QIcon icon;
    for (const int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/vantorel-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    // The program ends when the login window (before sign-in) or the main window
    // (after it) is closed, not when some other window happens to be the last.
    QApplication::setQuitOnLastWindowClosed(false);
    useKoreanForQt(*QCoreApplication::instance());
}

int runProgram(Messages& messages, const Clock& clock, Config config) {
    const ProgramFolder folder = ProgramFolder::ofExecutable();
    std::unique_ptr<SingleInstance> instance;
    try {
        folder.create();
        instance = std::make_unique<SingleInstance>(folder);
        if (instance->claim() == SingleInstance::Claim::HandedOver)
            return 0;
    } catch (const Error& e) {
        messages.show(e.text());
        return 1;
    }
    const std::unique_ptr<LogWriter> log = startLog(folder);
    const auto stopLog = qScopeGuard([] { removeLogHandler(); });
    // What a run that did not close left: no one else uses these folders now.
    for (const QString& path : removeLeftovers(folder, QDir::tempPath()))
        qCInfo(lcApp).noquote() << "removed what an earlier run left:" << path;
    const QStringList crashes = finishCrashReports(logFolder(folder));
    // The trading clock follows the service's, measured now and every hour;
    // until the first answer it is the PC's.
    TradingClock trading(clock);
    ServiceClockCheck clockCheck(config.site, clock, trading);
    clockCheck.start();
    QStringList problems;
    ExchangeCalendar calendar = ExchangeCalendar::withCorrections(folder.calendarFile(), &problems);
    for (const QString& problem : std::as_const(problems))
        qCWarning(lcApp).noquote() << problem;
    AppContext context{messages, trading, folder, std::move(config), std::move(calendar)};
    DesktopUrlOpener urlOpener;
    LoginWindow login(context, urlOpener);
    QObject::connect(instance.get(), &SingleInstance::showRequested, &login, &LoginWindow::bringForward);
    login.show();
    tellOfCrashes(crashes, folder, &login);
    QuitOnSignal quitOnSignal;
    // Closing the windows keeps what the main window keeps when the member closes it.
    QObject::connect(&quitOnSignal, &QuitOnSignal::sessionEnding, [] { QApplication::closeAllWindows(); });
    const int code = QApplication::exec();
    qCInfo(lcApp) << "vantorel ends with exit code" << code;
    return code;
}

} // namespace vantorel
