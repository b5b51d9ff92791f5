#include "support/DrivenProgram.h"
#include "support/ToolProcess.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace vantorel {
namespace {

using test::DrivenProgram;

// A portable copy of the program and its driver in a folder of its own.
class ProgramCopy {
public:
    ProgramCopy() {
#ifdef Q_OS_WIN
        // A Windows program brings its DLLs and Qt's plugins beside it.
        const QDir bin(QCoreApplication::applicationDirPath());
        QStringList files{QStringLiteral("vantorel.exe"), QStringLiteral("program_driver.exe")};
        files += bin.entryList({QStringLiteral("*.dll")}, QDir::Files);
        for (const QString& folder :
             {QStringLiteral("platforms"), QStringLiteral("styles"), QStringLiteral("sqldrivers"),
              QStringLiteral("tls"), QStringLiteral("translations")}) {
            QDir().mkpath(QDir(m_folder.path()).filePath(folder));
            for (const QString& name : QDir(bin.filePath(folder)).entryList(QDir::Files))
                files << folder + u'/' + name;
        }
#else
        const QStringList files{QStringLiteral("vantorel"), QStringLiteral("program_driver")};
#endif
        for (const QString& file : files) {
            if (!QFile::copy(test::toolPath(file), QDir(m_folder.path()).filePath(file)))
                throw std::runtime_error("cannot copy " + file.toStdString());
        }
    }

    QString path() const {
        return m_folder.path();
    }
    QString file(const QString& name) const {
        return QDir(m_folder.path()).filePath(name);
    }

    // Starts the real program in this folder to its end: its exit code.
    int startProgram() const {
        QProcess program;
        program.start(file(QStringLiteral("vantorel")), {});
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished();
            return -1;
        }
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

private:
    QTemporaryDir m_folder;
};

// With another window of the running copy in front, a start of the program in
// the copy's folder ends at once with 0, and the login window is active again.
void expectAStartBringsTheLoginWindowForward(DrivenProgram& running, const ProgramCopy& copy) {
    running.command("other");
    ASSERT_TRUE(running.waitFor(QStringLiteral("activated OtherWindow")));
    EXPECT_EQ(copy.startProgram(), 0);
    EXPECT_TRUE(running.waitFor(QStringLiteral("activated LoginWindow")));
}

TEST(SingleInstance, ASecondStartBringsTheFirstCopyForwardAndLeavesItsFilesAlone) {
    ProgramCopy copy;
    DrivenProgram first(copy.file(QStringLiteral("program_driver")), {});
    ASSERT_TRUE(first.waitFor(QStringLiteral("activated LoginWindow")));
    // A file of the day the first copy fetched.
    QFile fetched(copy.file(QStringLiteral("Data/B_0901.dat")));
    ASSERT_TRUE(fetched.open(QIODevice::WriteOnly));
    fetched.close();

    expectAStartBringsTheLoginWindowForward(first, copy);
    EXPECT_TRUE(QFileInfo::exists(fetched.fileName()));
    EXPECT_TRUE(first.isRunning());
    // Once more: each start is answered.
    expectAStartBringsTheLoginWindowForward(first, copy);

    first.command("close");
    EXPECT_EQ(first.finish(), 0);
}

TEST(SingleInstance, TheClaimOfAKilledCopyIsTakenOver) {
    ProgramCopy copy;
    {
        DrivenProgram killed(copy.file(QStringLiteral("program_driver")), {});
        ASSERT_TRUE(killed.waitFor(QStringLiteral("activated LoginWindow")));
        killed.kill();
    }
    ASSERT_TRUE(QFileInfo::exists(copy.file(QStringLiteral("vantorel.lock"))));

    DrivenProgram next(copy.file(QStringLiteral("program_driver")), {});
    ASSERT_TRUE(next.waitFor(QStringLiteral("activated LoginWindow")));
    // The new holder answers on the socket the killed one left behind.
    expectAStartBringsTheLoginWindowForward(next, copy);
    next.command("close");
    EXPECT_EQ(next.finish(), 0);
}

TEST(SingleInstance, CopiesInTwoFoldersRunSideBySide) {
    ProgramCopy one;
    ProgramCopy two;
    DrivenProgram first(one.file(QStringLiteral("program_driver")), {});
    DrivenProgram second(two.file(QStringLiteral("program_driver")), {});
    EXPECT_TRUE(first.waitFor(QStringLiteral("activated LoginWindow")));
    EXPECT_TRUE(second.waitFor(QStringLiteral("activated LoginWindow")));
    first.command("close");
    second.command("close");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
}

#ifdef Q_OS_UNIX
// SIGTERM and SIGINT end the run the normal way: a clean exit, and the log of
// the day closes with the program's last line.
TEST(ProgramEnd, ATerminationSignalEndsTheRunWithItsLastLine) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ProgramCopy copy;
        DrivenProgram program(copy.file(QStringLiteral("program_driver")), {});
        ASSERT_TRUE(program.waitFor(QStringLiteral("activated LoginWindow")));
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        EXPECT_EQ(program.finish(), 0);
        QByteArray log;
        for (const QString& name :
             QDir(copy.file(QStringLiteral("log"))).entryList({QStringLiteral("vantorel-*.log")})) {
            QFile file(QDir(copy.file(QStringLiteral("log"))).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            log += file.readAll();
        }
        EXPECT_TRUE(log.contains(signal == SIGTERM ? "vantorel.app: SIGTERM received: the program ends\n"
                                                   : "vantorel.app: SIGINT received: the program ends\n"))
            << log.toStdString();
        EXPECT_TRUE(log.trimmed().endsWith("vantorel.app: vantorel ends with exit code 0"))
            << log.toStdString();
    }
}
#endif

// An earlier run that crashed (a real process, crashed on purpose) is told of
// once, at the next start, and its notice opens the 기록 window.
TEST(CrashNotice, TheNextStartTellsOfTheCrashOnceAndOpensTheLog) {
    ProgramCopy copy;
    ASSERT_TRUE(QDir().mkpath(copy.file(QStringLiteral("log"))));
    QProcess crash;
    crash.start(test::toolPath(QStringLiteral("crash_child")),
                {copy.file(QStringLiteral("log")), QStringLiteral("segv")});
    ASSERT_TRUE(crash.waitForFinished(30000));
    ASSERT_EQ(QDir(copy.file(QStringLiteral("log"))).entryList({QStringLiteral("crash-*.raw")}).size(), 1);

    {
        DrivenProgram next(copy.file(QStringLiteral("program_driver")), {});
        ASSERT_TRUE(next.waitFor(QStringLiteral("activated crashNoticeBox")));
        next.command("windows");
        QString shown;
        ASSERT_TRUE(next.waitFor(QStringLiteral("windows "), &shown));
        EXPECT_EQ(shown, QStringLiteral("LoginWindow crashNoticeBox"));
        next.command("open-log");
        ASSERT_TRUE(next.waitFor(QStringLiteral("activated LogWindow")));
        next.command("close");
        EXPECT_EQ(next.finish(), 0);
    }
    const QStringList reports = QDir(copy.file(QStringLiteral("log"))).entryList({QStringLiteral("crash-*")});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].endsWith(QStringLiteral(".txt")));

    DrivenProgram after(copy.file(QStringLiteral("program_driver")), {});
    ASSERT_TRUE(after.waitFor(QStringLiteral("activated LoginWindow")));
    after.command("windows");
    QString shown;
    ASSERT_TRUE(after.waitFor(QStringLiteral("windows "), &shown));
    EXPECT_EQ(shown, QStringLiteral("LoginWindow"));
    after.command("close");
    EXPECT_EQ(after.finish(), 0);
}

} // namespace
} // namespace vantorel
