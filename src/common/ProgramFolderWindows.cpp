/*
 * Picks the Windows folders: the roaming AppDataLocation for settings and AppLocalDataLocation for
 * data. A program counts as installed when its folder lies under a Program Files root.
 */
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace vantorel {

ProgramFolder ProgramFolder::ofExecutable() {
    return choose(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                  QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

std::optional<QString> ProgramFolder::installedProgramFiles(const QString& programFolder) {
    const QString folder = QDir::cleanPath(QDir(programFolder).absolutePath());
    // Both Program Files of a 64-bit Windows, whichever the process is.
    for (const char* variable : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
        // An unset variable reads as empty and is skipped.
        const QString root = QDir::fromNativeSeparators(qEnvironmentVariable(variable));
        if (root.isEmpty())
            continue;
        const QString clean = QDir::cleanPath(root);
        // The added '/' keeps "C:/Program Files Extra" from matching "C:/Program Files", and case
        // is ignored as Windows paths ignore it; the folder itself is returned.
        if (folder.compare(clean, Qt::CaseInsensitive) == 0 ||
            folder.startsWith(clean + u'/', Qt::CaseInsensitive))
            return folder;
    }
    return std::nullopt;
}

} // namespace vantorel
