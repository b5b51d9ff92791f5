#include "log/CrashReport.h"

#include "log/LogHandler.h"
#include "log/RawReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <string>
#include <typeinfo>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <windows.h>

#include <psapi.h>

namespace vantorel {

using rawreport::put;
using rawreport::putNumber;
using rawreport::putTime;

namespace {

// Everything the handler needs, made before any crash.
wchar_t g_reportPath[4096];
char g_version[64];
// The current exception's type and text when std::terminate was called.
char g_exception[512];
// The thread writing the report; any other that crashes meanwhile waits.
std::atomic<DWORD> g_crashingThread{0};
// Room kept at the end of each thread's stack for the handler, so that a stack
// overflow still leaves a report.
constexpr ULONG kStackRoomBytes = 64 * 1024;
thread_local bool t_prepared = false;
constexpr int kMostFrames = 128;
constexpr DWORD kMostModules = 1024;

const char* exceptionName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "EXCEPTION_ACCESS_VIOLATION";
    case EXCEPTION_STACK_OVERFLOW:
        return "EXCEPTION_STACK_OVERFLOW";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "EXCEPTION_PRIV_INSTRUCTION";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case EXCEPTION_INT_OVERFLOW:
        return "EXCEPTION_INT_OVERFLOW";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case EXCEPTION_IN_PAGE_ERROR:
        return "EXCEPTION_IN_PAGE_ERROR";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case EXCEPTION_BREAKPOINT:
        return "EXCEPTION_BREAKPOINT";
    default:
        return "exception";
    }
}

// Claims the report for this thread. Another thread crashing while the report
// is written waits for the process to end with it, so the report is whole;
// the same thread crashing again inside the handler ends the process at once.
bool claimReport() {
    const DWORD self = ::GetCurrentThreadId();
    DWORD none = 0;
    if (g_crashingThread.compare_exchange_strong(none, self))
        return true;
    if (none == self)
        return false;
    for (;;)
        ::Sleep(INFINITE);
}

// The return addresses from `context` on, found through the x64 unwind tables
// every module carries (MinGW's GCC writes them too).
// The frames before `skip` are the handler's own.
void putStack(int fd, CONTEXT context, int skip) {
    for (int depth = 0; depth < kMostFrames + skip && context.Rip != 0; ++depth) {
        if (depth >= skip) {
            put(fd, "0x");
            putNumber(fd, context.Rip, 16);
            put(fd, "\n");
        }
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = ::RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (function) {
            void* handlerData = nullptr;
            DWORD64 establisherFrame = 0;
            ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData,
                               &establisherFrame, nullptr);
        } else {
            // A leaf function keeps no frame: its return address is on top.
            context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
            context.Rsp += 8;
        }
    }
}

// The loaded modules as lines of the form Linux's process map has, one a
// module: "start-end r-xp 00000000 00:00 0 path".
void putModules(int fd) {
    HMODULE modules[kMostModules];
    DWORD needed = 0;
    const HANDLE process = ::GetCurrentProcess();
    if (!::K32EnumProcessModules(process, modules, sizeof modules, &needed))
        return;
    const DWORD count = std::min<DWORD>(needed / sizeof(HMODULE), kMostModules);
    for (DWORD i = 0; i < count; ++i) {
        MODULEINFO info{};
        wchar_t wide[MAX_PATH * 4];
        char path[MAX_PATH * 12];
        if (!::K32GetModuleInformation(process, modules[i], &info, sizeof info))
            continue;
        const DWORD length = ::GetModuleFileNameW(modules[i], wide, MAX_PATH * 4);
        if (length == 0 || length >= MAX_PATH * 4)
            continue;
        const int bytes =
            ::WideCharToMultiByte(CP_UTF8, 0, wide, int(length), path, sizeof path - 1, nullptr, nullptr);
        if (bytes <= 0)
            continue;
        path[bytes] = '\0';
        const auto start = reinterpret_cast<std::uintptr_t>(info.lpBaseOfDll);
        putNumber(fd, start, 16);
        put(fd, "-");
        putNumber(fd, start + info.SizeOfImage, 16);
        put(fd, " r-xp 00000000 00:00 0 ");
        put(fd, path);
        put(fd, "\n");
    }
}

int openReport() {
    return ::_wopen(g_reportPath, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

// The report of an exception (`record` and `context` given) or of
// std::terminate (the context where it was called).
void writeReport(const EXCEPTION_RECORD* record, const CONTEXT& context) {
    const int fd = openReport();
    if (fd < 0)
        return;
    put(fd, "version: ");
    put(fd, g_version);
    put(fd, "\ntime: ");
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    // 100-nanosecond ticks since 1601.
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    putTime(fd, static_cast<long long>((ticks - 116444736000000000ULL) / 10000000ULL));
    put(fd, "\nfault: ");
    if (record) {
        put(fd, exceptionName(record->ExceptionCode));
        put(fd, " (0x");
        putNumber(fd, record->ExceptionCode, 16);
        put(fd, ")");
        if ((record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
             record->ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
            record->NumberParameters >= 2) {
            const ULONG_PTR kind = record->ExceptionInformation[0];
            put(fd, kind == 0 ? "\nreading: 0x" : kind == 1 ? "\nwriting: 0x" : "\nexecuting: 0x");
            putNumber(fd, record->ExceptionInformation[1], 16);
        }
    } else {
        put(fd, "std::terminate");
    }
    if (g_exception[0] != '\0') {
        put(fd, "\nexception: ");
        put(fd, g_exception);
    }
    put(fd, "\nthread: ");
    putNumber(fd, ::GetCurrentThreadId());
    put(fd, "\nbacktrace:\n");
    // std::terminate's context is taken inside onTerminate: its own frame goes.
    putStack(fd, context, record ? 0 : 1);
    put(fd, "modules:\n");
    putModules(fd);
    put(fd, "last lines:\n");
    writeRecentLogLines(fd);
    ::_commit(fd);
    ::_close(fd);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
    if (claimReport())
        writeReport(exception->ExceptionRecord, *exception->ContextRecord);
    // The process ends with the exception's code as its status, without
    // Windows' own error box or a debugger started for it.
    return EXCEPTION_EXECUTE_HANDLER;
}

// Not an exception filter: the C++ exception being handled can be looked at.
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
        CONTEXT context{};
        ::RtlCaptureContext(&context);
        writeReport(nullptr, context);
    }
    // abort() would ask the member through a box in some runtimes: end now,
    // with the status the C runtime's abort ends a process with.
    ::TerminateProcess(::GetCurrentProcess(), 0xC0000409);
}

} // namespace

void installCrashHandler(const QString& folder, const QString& version) {
    const QString name = QStringLiteral("crash-%1-%2.raw")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(QCoreApplication::applicationPid());
    const std::wstring path = QDir::toNativeSeparators(QDir(folder).filePath(name)).toStdWString();
    std::wcsncpy(g_reportPath, path.c_str(), sizeof g_reportPath / sizeof g_reportPath[0] - 1);
    std::strncpy(g_version, version.toUtf8().constData(), sizeof g_version - 1);
    prepareThreadForCrashReport();
    // No box for a crash: the report is what the member and support see.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(onUnhandledException);
    std::set_terminate(onTerminate);
}

void prepareThreadForCrashReport() {
    if (t_prepared)
        return;
    t_prepared = true;
    ULONG room = kStackRoomBytes;
    ::SetThreadStackGuarantee(&room);
}

} // namespace vantorel
