// A process that crashes on purpose, for the crash report's test: it installs
// the program's crash handler into the folder it is given, logs a line and
// crashes the way it is asked: segv, terminate, overflow (a stack overflow on
// a thread of the global pool), together (several threads crash at once) or
// killed (waits for another process's SIGSEGV).
#include "log/CrashReport.h"
#include "log/Log.h"
#include "log/LogHandler.h"

#include "common/OffThread.h"

#include <QCoreApplication>

#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

// Under AddressSanitizer the handler being tried must have the fatal signals
// to itself: the sanitizer's own handler would end the process first.
extern "C" const char* __asan_default_options();
extern "C" [[gnu::used]] const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

namespace {

volatile int* volatile g_nowhere = nullptr;

volatile bool g_deeper = true;

[[gnu::noinline]] int overflowTheStack(int depth) {
    volatile char room[1024];
    room[0] = static_cast<char>(depth);
    return (g_deeper ? overflowTheStack(depth + 1) : 0) + room[0];
}

// Not checked by UndefinedBehaviorSanitizer, which would end the process
// itself at the store to null: the crash handler is what is being tried.
[[gnu::noinline, gnu::no_sanitize_undefined]] void storeThroughNull() {
    *g_nowhere = 1;
}

[[gnu::noinline, gnu::no_sanitize_undefined]] void crashInTheChildOnPurpose(const char* how) {
    if (std::strcmp(how, "terminate") == 0)
        throw std::runtime_error("nobody catches this");
    if (std::strcmp(how, "overflow") == 0) {
        vantorel::runOffThread<int>(
            qApp, [] { return overflowTheStack(0); }, [](int) {});
        QCoreApplication::exec();
    }
    if (std::strcmp(how, "together") == 0) {
        std::barrier start(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&start] {
                start.arrive_and_wait();
                storeThroughNull();
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    if (std::strcmp(how, "killed") == 0) {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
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
