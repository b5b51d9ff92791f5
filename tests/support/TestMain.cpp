#include "common/KoreanLocale.h"
#include "memberdb/CustomerDb.h"
#include "support/MemberDb.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Widget tests need an application object; they run without a screen, on an
// offscreen one of a common desktop's size unless the run names another.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" VANTOREL_SOURCE_DIR "/tests/support/screens/1920x1080.json");
    // The database tests run once through the procedures and once with the
    // direct statements, each against a server whose program account fits.
    const std::optional<vantorel::DbApi> api = vantorel::test::memberDbApi();
    if (api)
        vantorel::CustomerDb::setDefaultApi(*api);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own texts and formats as the program has them.
    vantorel::useKoreanForQt(app);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef Q_OS_WIN
    // Under Wine a test process whose threads ran work now and then never
    // ends once its tests are done: the DLLs' own clean-up waits for a thread
    // that is gone (not yet found which). The result is what the run is for:
    // end with it at once, without that clean-up.
    std::fflush(stdout);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(result));
#endif
    return result;
}
