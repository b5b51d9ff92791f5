#include "log/CrashReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <map>
#include <string>
#include <typeinfo>

#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "log/LogHandler.h"

namespace vantorel {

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

// Async-signal-safe output: write(2) and hand-made numbers.
void put(int fd, const char* text) {
    const ssize_t n = ::write(fd, text, std::strlen(text));
    (void)n;
}

void putNumber(int fd, unsigned long long value, int base = 10, int width = 0) {
    char digits[32];
    int n = 0;
    do {
        const int d = static_cast<int>(value % base);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        value /= base;
    } while (value != 0 && n < 30);
    while (n < width && n < 30)
        digits[n++] = '0';
    char text[32];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = '\0';
    put(fd, text);
}

// UTC from seconds since the epoch, without the C library's time functions.
void putTime(int fd, long long seconds) {
    const long long days = seconds / 86400;
    const long long rest = seconds % 86400;
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    const long long z = days + 719468;
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    putNumber(fd, year, 10, 4);
    put(fd, "-");
    putNumber(fd, month, 10, 2);
    put(fd, "-");
    putNumber(fd, day, 10, 2);
    put(fd, " ");
    putNumber(fd, rest / 3600, 10, 2);
    put(fd, ":");
    putNumber(fd, rest / 60 % 60, 10, 2);
    put(fd, ":");
    putNumber(fd, rest % 60, 10, 2);
    put(fd, " UTC");
}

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

// One mapping of the process's map.
struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::uintptr_t offset = 0;
    QString path;
};

QString describe(Dwfl* dwfl, const std::vector<Mapping>& maps, std::map<QString, Dwfl_Module*>& modules,
                 std::uintptr_t address, bool returnAddress) {
    const Mapping* hit = nullptr;
    for (const Mapping& m : maps) {
        if (address >= m.start && address < m.end) {
            hit = &m;
            break;
        }
    }
    const QString hex = QStringLiteral("0x%1").arg(address, 0, 16);
    if (!hit || !hit->path.startsWith(u'/'))
        return hex;
    // The module's load address: where its first bytes were mapped.
    std::uintptr_t base = hit->start - hit->offset;
    for (const Mapping& m : maps) {
        if (m.path == hit->path && m.offset == 0) {
            base = m.start;
            break;
        }
    }
    Dwfl_Module*& module = modules[hit->path];
    if (!module) {
        module = dwfl_report_elf(dwfl, QFile::encodeName(hit->path).constData(),
                                 QFile::encodeName(hit->path).constData(), -1, base, false);
        dwfl_report_end(dwfl, nullptr, nullptr);
    }
    QString text = QStringLiteral("%1 %2+0x%3").arg(hex, hit->path).arg(address - base, 0, 16);
    if (!module)
        return text;
    // A return address points after its call: look up the call itself.
    const Dwarf_Addr lookup = returnAddress ? address - 1 : address;
    if (const char* name = dwfl_module_addrname(module, lookup)) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
        text += QStringLiteral(" ") + QString::fromUtf8(status == 0 && demangled ? demangled : name);
        std::free(demangled);
    }
    if (Dwfl_Line* line = dwfl_module_getsrc(module, lookup)) {
        int lineNumber = 0;
        if (const char* file = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr))
            text += QStringLiteral(" at %1:%2").arg(QString::fromUtf8(file)).arg(lineNumber);
    }
    return text;
}

QString finish(const QByteArray& raw) {
    const QList<QByteArray> lines = raw.split('\n');
    enum class Section { Head, Stack, Modules, Lines } section = Section::Head;
    QStringList head;
    std::vector<std::uintptr_t> stack;
    std::vector<Mapping> maps;
    QStringList last;
    static const QRegularExpression mapLine(
        QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) \\S+ ([0-9a-f]+) \\S+ \\d+\\s*(.*)$"));
    for (const QByteArray& line : lines) {
        if (line == "backtrace:") {
            section = Section::Stack;
            continue;
        }
        if (line == "modules:") {
            section = Section::Modules;
            continue;
        }
        if (line == "last lines:") {
            section = Section::Lines;
            continue;
        }
        switch (section) {
        case Section::Head:
            if (!line.isEmpty())
                head << QString::fromUtf8(line);
            break;
        case Section::Stack:
            if (line.startsWith("0x"))
                stack.push_back(line.mid(2).toULongLong(nullptr, 16));
            break;
        case Section::Modules:
            if (const QRegularExpressionMatch m = mapLine.match(QString::fromUtf8(line)); m.hasMatch())
                maps.push_back({m.captured(1).toULongLong(nullptr, 16),
                                m.captured(2).toULongLong(nullptr, 16),
                                m.captured(3).toULongLong(nullptr, 16), m.captured(4)});
            break;
        case Section::Lines:
            if (!line.isEmpty())
                last << QString::fromUtf8(line);
            break;
        }
    }
    static char* debugPath = nullptr;
    static const Dwfl_Callbacks callbacks{dwfl_build_id_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                          &debugPath};
    Dwfl* dwfl = dwfl_begin(&callbacks);
    std::map<QString, Dwfl_Module*> modules;
    QString text = QStringLiteral("모르윅 프로그램(Vantorel)이 예기치 않게 종료되었습니다.\n") +
                   head.join(u'\n') + QStringLiteral("\n\nbacktrace:\n");
    for (size_t i = 0; i < stack.size(); ++i) {
        text += QStringLiteral("#%1 ").arg(i) +
                (dwfl ? describe(dwfl, maps, modules, stack[i], i > 0)
                      : QStringLiteral("0x%1").arg(stack[i], 0, 16)) +
                u'\n';
    }
    if (dwfl)
        dwfl_end(dwfl);
    text += QStringLiteral("\nlast lines:\n") + last.join(u'\n') + u'\n';
    return text;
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
    giveThreadAlternateSignalStack();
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

void giveThreadAlternateSignalStack() {
    if (t_alternateStack.bytes)
        return;
    // A stack of its own: an overflow leaves no room on the thread's.
    t_alternateStack.bytes = new char[kAlternateStackBytes];
    stack_t alternate{};
    alternate.ss_sp = t_alternateStack.bytes;
    alternate.ss_size = kAlternateStackBytes;
    ::sigaltstack(&alternate, nullptr);
}

QStringList finishCrashReports(const QString& folder) {
    QStringList finished;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("crash-*.raw")}, QDir::Files, QDir::Name)) {
        QFile raw(dir.filePath(name));
        // A report is a few hundred KB; anything much larger is not one of ours.
        if (!raw.open(QIODevice::ReadOnly) || raw.size() > 16 * 1024 * 1024)
            continue;
        const QString text = finish(raw.readAll());
        raw.close();
        const QString path = dir.filePath(name.chopped(4) + QStringLiteral(".txt"));
        QFile report(path);
        if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate) || report.write(text.toUtf8()) < 0)
            continue;
        report.close();
        QFile::remove(raw.fileName());
        finished << path;
    }
    return finished;
}

} // namespace vantorel
