#include "common/Leftovers.h"

#include "common/ProgramFolder.h"
#include "support/ToolProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel;

// After a crash the next start finds Data's files and the replay folders of
// the process that is gone, and removes them; a running process's replay
// folder and anything not ours stay.
TEST(Leftovers, RemovesDataAndTheReplayFoldersOfProcessesGone) {
    QTemporaryDir dir;
    const ProgramFolder folder(dir.filePath(QStringLiteral("program")));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(folder.dataFolder()));
    QFile(QDir(folder.dataFolder()).filePath(QStringLiteral("B20261211_0901.dat")))
        .open(QIODevice::WriteOnly);
    // A process that has ended: its id is free. (The crash child asked nothing
    // ends at once.)
    QProcess ended;
    ended.start(test::toolPath(QStringLiteral("crash_child")), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    ASSERT_GT(deadPid, 0);
    const QString dead = QDir(temp).filePath(QStringLiteral("vantorel-replay-%1-abcdef").arg(deadPid));
    const QString live = QDir(temp).filePath(
        QStringLiteral("vantorel-replay-%1-ghijkl").arg(QCoreApplication::applicationPid()));
    const QString foreign = QDir(temp).filePath(QStringLiteral("vantorel-replay-mine"));
    for (const QString& path : {dead, live, foreign})
        ASSERT_TRUE(QDir().mkpath(QDir(path).filePath(QStringLiteral("Data"))));
    // The replay's own template names a folder the rule knows.
    EXPECT_TRUE(replayFolderTemplate(temp).startsWith(
        QDir(temp).filePath(QStringLiteral("vantorel-replay-%1-").arg(QCoreApplication::applicationPid()))));

    const QStringList removed = removeLeftovers(folder, temp);
    EXPECT_EQ(removed.size(), 2);
    EXPECT_TRUE(QDir(folder.dataFolder()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(foreign));
}
