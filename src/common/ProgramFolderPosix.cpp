/*
 * Picks the Linux folders: AppConfigLocation and AppDataLocation for the user, and a
 * share/vantorel folder next to bin for an install.
 */
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantorel {

ProgramFolder ProgramFolder::ofExecutable() {
    return choose(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

std::optional<QString> ProgramFolder::installedProgramFiles(const QString& programFolder) {
    // The path keeps its "..", as in /usr/bin/../share/vantorel, and the ProgramFolder constructor
    // cleans it to /usr/share/vantorel.
    const QString files = QDir(programFolder).filePath(QStringLiteral("../share/vantorel"));
    if (QFileInfo(files).isDir())
        return files;
    return std::nullopt;
}

} // namespace vantorel
