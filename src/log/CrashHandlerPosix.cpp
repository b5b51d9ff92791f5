#include "log/CrashReport.h"

#include "log/LogHandler.h"
#include "log/RawReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <string>
#include <typeinfo>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantorel {

using rawreport::put;
using rawreport::putNumber;
using rawreport::putTime;

namespace {

// Everything the handler needs, made before any crash.
char g_reportPath[4096];
char g_version[64];
// The current exception's type and text when std::terminate was called.
char g_exception[512];
// The thread writing the report; any other that crashes meanwhile waits.
std::atomic<long> g_crashingThread{0};
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAlternateStackBytes = 64 * 1024;

// A thread's alternate signal stack, given back when the thread ends.
struct AlternateStack {
    char* bytes = nullptr;
    ~AlternateStack() {
        if (!bytes)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        delete[] bytes;
    }
};
thread_local AlternateStack t_alternateStack;

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "std::terminate";
    }
}

void copyFile(int to, const char* path) {
    const int from = ::open(path, O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0)
            break;
        const ssize_t w = ::write(to, buffer, static_cast<size_t>(n));
        (void)w;
    }
    ::close(from);
}

// Claims the report for this thread. Another thread crashing while the report
// is written waits for the process to end with it, so the report is whole;
// the same thread crashing again inside the handler ends the process at once.
bool claimReport() {
    const long self = ::syscall(SYS_gettid);
    long none = 0;
    if (g_crashingThread.compare_exchange_strong(none, self))
        return true;
    if (none == self)
        return false;
    for (;;)
        ::pause();
}

// The signal's details come with `info`; std::terminate has none. The stack
// is written from `handlerReturn` on, where the handler was called from:
// the frames before it are the handler's own (and, in a sanitizer's build,
// its wrapper of backtrace()).
[[gnu::noinline]] void writeReport(int signal, const siginfo_t* info, const void* handlerReturn) {
    const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    put(fd, "version: ");
    put(fd, g_version);
    put(fd, "\ntime: ");
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    putTime(fd, now.tv_sec);
    put(fd, "\nsignal: ");
    put(fd, signalName(signal));
    if (signal != 0) {
        put(fd, " (");
        putNumber(fd, static_cast<unsigned>(signal));
        put(fd, ")");
    }
    // A code of zero or below: kill(), sigqueue(), tgkill() and the like, from
    // another process or from this one (abort()), with no fault address.
    if (info && info->si_code <= 0) {
        put(fd, "\nsent by: pid ");
        putNumber(fd, static_cast<unsigned long long>(info->si_pid));
        if (info->si_pid == ::getpid())
            put(fd, " (the program itself)");
    } else if (info && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL)) {
        put(fd, "\naddress: 0x");
        putNumber(fd, reinterpret_cast<std::uintptr_t>(info->si_addr), 16);
    }
    if (g_exception[0] != '\0') {
        put(fd, "\nexception: ");
        put(fd, g_exception);
    }
    put(fd, "\nthread: ");
    putNumber(fd, static_cast<unsigned long long>(::syscall(SYS_gettid)));
    put(fd, " ");
    copyFile(fd, "/proc/thread-self/comm");
    put(fd, "backtrace:\n");
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    int first = 0;
    while (first < count && frames[first] != handlerReturn)
        ++first;
    if (first == count)
        first = 0;
    for (int i = first; i < count; ++i) {
        put(fd, "0x");
        putNumber(fd, reinterpret_cast<std::uintptr_t>(frames[i]), 16);
        put(fd, "\n");
    }
    put(fd, "modules:\n");
    copyFile(fd, "/proc/self/maps");
    put(fd, "last lines:\n");
    writeRecentLogLines(fd);
    ::fsync(fd);
    ::close(fd);
}

[[gnu::noinline]] void onSignal(int signal, siginfo_t* info, void*) {
    if (claimReport())
        writeReport(signal, info, __builtin_return_address(0));
    // The default action: the process ends as it would have without us.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Not a signal handler: the exception being handled can be looked at.
void describeCurrentException() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string text = status == 0 && demangled ? demangled : type->name();
    std::free(demangled);
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        text += ": ";
        text += e.what();
    } catch (...) {
    }
    std::strncpy(g_exception, text.c_str(), sizeof g_exception - 1);
    // One line, whatever the text holds.
    for (char* c = g_exception; *c; ++c)
        if (*c == '\n' || *c == '\r')
            *c = ' ';
}

[[gnu::noinline]] void onTerminate() {
    if (claimReport()) {
        describeCurrentException();
        writeReport(0, nullptr, __builtin_return_address(0));
    }
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void installCrashHandler(const QString& folder, const QString& version) {
    const QString name = QStringLiteral("crash-%1-%2.raw")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(::getpid());
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    std::strncpy(g_reportPath, path.constData(), sizeof g_reportPath - 1);
    std::strncpy(g_version, version.toUtf8().constData(), sizeof g_version - 1);
    // backtrace() loads its unwinder on its first call: not inside the handler.
    void* warmUp[4];
    ::backtrace(warmUp, 4);
    prepareThreadForCrashReport();
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    // No SA_RESETHAND: a second thread's fault must reach the handler (and
    // wait there), not end the process while the report is written. A fault
    // inside the handler ends it all the same: the signal is blocked there.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
}

void prepareThreadForCrashReport() {
    if (t_alternateStack.bytes)
        return;
    // A stack of its own: an overflow leaves no room on the thread's.
    t_alternateStack.bytes = new char[kAlternateStackBytes];
    stack_t alternate{};
    alternate.ss_sp = t_alternateStack.bytes;
    alternate.ss_size = kAlternateStackBytes;
    ::sigaltstack(&alternate, nullptr);
}

} // namespace vantorel
