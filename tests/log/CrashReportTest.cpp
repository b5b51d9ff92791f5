#include "log/CrashReport.h"

#include "support/ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel;

// A real process crashes; the report it leaves names the function that
// crashed once it is finished at the next start, which announces it once.
TEST(CrashReport, NamesTheFunctionThatCrashedAndIsAnnouncedOnce) {
    struct Case {
        const char* how;
        const char* signal;
    };
    for (const Case& c :
         {Case{"segv", "signal: SIGSEGV (11)"}, Case{"terminate", "signal: std::terminate"}}) {
        SCOPED_TRACE(c.how);
        QTemporaryDir dir;
        QProcess child;
        child.start(test::toolPath(QStringLiteral("crash_child")), {dir.path(), QString::fromLatin1(c.how)});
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
        EXPECT_TRUE(report.contains(QString::fromLatin1(c.signal))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("crashInTheChildOnPurpose"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("vantorel.app: the line before the crash")))
            << report.toStdString();
        // The process's map is not part of the readable report.
        EXPECT_FALSE(report.contains(QStringLiteral("[stack]")));

        EXPECT_TRUE(finishCrashReports(dir.path()).isEmpty());
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("crash-*.raw")}).isEmpty());
    }
}
