#include "app/Program.h"

#include "app/LoginWindow.h"
#include "common/DesktopUrlOpener.h"
#include "common/Error.h"
#include "common/KoreanLocale.h"
#include "common/SingleInstance.h"
#include "common/TradingClock.h"
#include "help/ServiceClockCheck.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>
#include <memory>

namespace vantorel {

namespace {

const char kHelp[] =
    "사용법: vantorel [--help | --version]\n"
    "\n"
    "모르윅 프로그램(Vantorel): 회원 전용 주식 신호 스냅숏 서비스의 데스크톱 프로그램입니다.\n"
    "인자 없이 시작하면 로그인 창이 열립니다. 같은 사용자가 다시 시작하면 새 창을 열지 않고\n"
    "실행 중인 프로그램의 창을 앞으로 가져옵니다.\n"
    "\n"
    "  --help     이 도움말을 보이고 끝냅니다\n"
    "  --version  판 번호를 보이고 끝냅니다\n"
    "\n"
    "파일: 실행 파일 옆에 settings.ini가 있거나 그 폴더에 쓸 수 있으면(설치하지 않은 프로그램)\n"
    "모든 파일이 실행 파일 옆에 있습니다. 설치한 프로그램은 사용자 폴더를 씁니다:\n"
    "  ~/.config/Vantorel/        settings.ini, layout.json, watchlist.json\n"
    "  ~/.local/share/Vantorel/Data   받은 스냅숏 파일 (프로그램을 닫으면 지웁니다)\n";

} // namespace

std::optional<int> answerCommandLine(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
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
    // The trading clock follows the service's, measured now and every hour;
    // until the first answer it is the PC's.
    TradingClock trading(clock);
    ServiceClockCheck clockCheck(config.site, clock, trading);
    clockCheck.start();
    QStringList problems;
    ExchangeCalendar calendar = ExchangeCalendar::withCorrections(folder.calendarFile(), &problems);
    for (const QString& problem : std::as_const(problems))
        std::fprintf(stderr, "vantorel: %s\n", qPrintable(problem));
    AppContext context{messages, trading, folder, std::move(config), std::move(calendar)};
    DesktopUrlOpener urlOpener;
    LoginWindow login(context, urlOpener);
    QObject::connect(instance.get(), &SingleInstance::showRequested, &login, &LoginWindow::bringForward);
    login.show();
    return QApplication::exec();
}

} // namespace vantorel
