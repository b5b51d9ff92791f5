// A process that crashes on purpose, for the crash report's test: it installs
// the program's crash handler into the folder it is given, logs a line and
// crashes the way it is asked (segv or terminate).
#include "log/CrashReport.h"
#include "log/Log.h"
#include "log/LogHandler.h"

#include <QCoreApplication>

#include <cstring>
#include <stdexcept>

namespace {

volatile int* volatile g_nowhere = nullptr;

[[gnu::noinline]] void crashInTheChildOnPurpose(const char* how) {
    if (std::strcmp(how, "terminate") == 0)
        throw std::runtime_error("nobody catches this");
    *g_nowhere = 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    vantorel::installLogHandler({});
    vantorel::installCrashHandler(QString::fromLocal8Bit(argv[1]), QStringLiteral("0.1-test"));
    qCInfo(lcApp) << "the line before the crash";
    crashInTheChildOnPurpose(argv[2]);
    return 0;
}
