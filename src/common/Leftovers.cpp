/*
 * Names a replay's temporary folder with this process's id so that a later start can tell whose it
 * was. removeLeftovers deletes every file directly in Data, leaving its subfolders, and each
 * temporary folder matching the replay name that this user owns and whose process id no longer
 * runs, returning the removed paths.
 */
#include "common/Leftovers.h"

#include "common/Processes.h"
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vantorel {

QString replayFolderTemplate(const QString& tempFolder) {
    return QDir(tempFolder)
        .filePath(QStringLiteral("vantorel-replay-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
}

QStringList removeLeftovers(const ProgramFolder& folder, const QString& tempFolder) {
    QStringList removed;
    const QDir data(folder.dataFolder());
    for (const QFileInfo& info : data.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (QFile::remove(info.filePath()))
            removed << info.filePath();
    }
    // The six characters are those QTemporaryDir puts for XXXXXX; other names under the same
    // prefix are left.
    static const QRegularExpression replay(QStringLiteral("^vantorel-replay-(\\d+)-.{6}$"));
    const QDir temp(tempFolder);
    for (const QFileInfo& info : temp.entryInfoList({QStringLiteral("vantorel-replay-*")}, QDir::Dirs)) {
        const QRegularExpressionMatch match = replay.match(info.fileName());
        if (!match.hasMatch() || !ownedByThisUser(info))
            continue;
        // A process of that id runs (ours, or another that took the id): leave it.
        if (!processHasEnded(match.captured(1).toLongLong()))
            continue;
        if (QDir(info.filePath()).removeRecursively())
            removed << info.filePath();
    }
    return removed;
}

} // namespace vantorel
