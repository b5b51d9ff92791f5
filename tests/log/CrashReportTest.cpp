#include "log/CrashReport.h"

#include "support/ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <gtest/gtest.h>

using namespace vantorel;

// A real process crashes; the report it leaves names the function that
// crashed once it is finished at the next start, which announces it once.
TEST(CrashReport, NamesTheFunctionThatCrashedAndIsAnnouncedOnce) {
    struct Case {
        const char* how;
        QStringList expected;
        QStringList unexpected;
    };
    const QString crashed = QStringLiteral("crashInTheChildOnPurpose");
#ifdef Q_OS_UNIX
    const QStringList signalHandlerFrames{QStringLiteral("onSignal"), QStringLiteral("writeReport")};
    const Case cases[] = {
        {"segv", {QStringLiteral("signal: SIGSEGV (11)\naddress: 0x0\n"), crashed}, signalHandlerFrames},
        {"terminate",
         {QStringLiteral("signal: std::terminate\nexception: std::runtime_error: nobody catches this\n"),
          crashed},
         {QStringLiteral("onTerminate"), QStringLiteral("writeReport")}},
        // On a thread of the pool, whose own stack is used up.
        {"overflow", {QStringLiteral("signal: SIGSEGV (11)"), QStringLiteral("overflowTheStack")}, {}},
        // Several threads at once: one report, whole.
        {"together", {QStringLiteral("signal: SIGSEGV (11)"), QStringLiteral("#1 ")}, signalHandlerFrames},
        // Sent by another process: who sent it, and no fault address.
        {"killed", {QStringLiteral("signal: SIGSEGV (11)\nsent by: pid ")}, {QStringLiteral("address:")}},
    };
#else
    const QStringList handlerFrames{QStringLiteral("onUnhandledException"), QStringLiteral("writeReport")};
    const QString accessViolation = QStringLiteral("fault: EXCEPTION_ACCESS_VIOLATION (0xc0000005)");
    const Case cases[] = {
        {"segv", {accessViolation + QStringLiteral("\nwriting: 0x0\n"), crashed}, handlerFrames},
        {"terminate",
         {QStringLiteral("fault: std::terminate\nexception: std::runtime_error: nobody catches this\n"),
          crashed},
         {QStringLiteral("onTerminate"), QStringLiteral("writeReport")}},
        // On a thread of the pool, whose own stack is used up.
        {"overflow",
         {QStringLiteral("fault: EXCEPTION_STACK_OVERFLOW (0xc00000fd)"), QStringLiteral("overflowTheStack")},
         {}},
        // Several threads at once: one report, whole.
        {"together", {accessViolation, QStringLiteral("#1 ")}, handlerFrames},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
#ifdef Q_OS_WIN
        // Wine dispatches a stack overflow on the overflowed stack itself, past
        // the room the thread keeps for it, and the process hangs; Windows
        // runs the handler in that room.
        if (std::strcmp(c.how, "overflow") == 0 &&
            ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
            std::fputs("overflow: not tried under Wine\n", stderr);
            continue;
        }
#endif
        QTemporaryDir dir;
        QProcess child;
        child.start(test::toolPath(QStringLiteral("crash_child")), {dir.path(), QString::fromLatin1(c.how)});
#ifdef Q_OS_UNIX
        if (std::strcmp(c.how, "killed") == 0) {
            // The child says when its handler is in place.
            ASSERT_TRUE(child.waitForReadyRead(30000));
            ::kill(static_cast<pid_t>(child.processId()), SIGSEGV);
        }
#endif
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        ASSERT_EQ(QDir(dir.path()).entryList({QStringLiteral("crash-*.raw")}).size(), 1);

        const QStringList finished = finishCrashReports(dir.path());
        ASSERT_EQ(finished.size(), 1);
        EXPECT_TRUE(finished[0].endsWith(QStringLiteral(".txt")));
        QFile file(finished[0]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString report = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(report.contains(QStringLiteral("version: 0.1-test\n"))) << report.toStdString();
        for (const QString& text : c.expected)
            EXPECT_TRUE(report.contains(text)) << text.toStdString() << " in\n" << report.toStdString();
        for (const QString& text : c.unexpected)
            EXPECT_FALSE(report.contains(text)) << text.toStdString() << " in\n" << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("vantorel.app: the line before the crash")))
            << report.toStdString();
        // The process's map is not part of the readable report.
        EXPECT_FALSE(report.contains(QStringLiteral("[stack]")));

        EXPECT_TRUE(finishCrashReports(dir.path()).isEmpty());
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("crash-*.raw")}).isEmpty());
    }
}
