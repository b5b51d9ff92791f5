/*
 * Decides where the program's files go, and builds every path from three folders: the program
 * files, the config folder and the data folder. choose() picks either the portable layout, all in
 * the executable's folder, or the user's config and data locations, with the program files taken
 * from an install when one is found. The getters join fixed names onto those folders; create()
 * makes the config and data folders before anything is written.
 */
#include "common/ProgramFolder.h"

#include "common/Error.h"

#include <QDir>
#include <QFileInfo>

namespace vantorel {

namespace {

const QString kSettingsFileName = QStringLiteral("settings.ini");

QString clean(const QString& path) {
    return QDir::cleanPath(path);
}

} // namespace

// All three folders are the same path, and the mode is portable.
ProgramFolder::ProgramFolder(QString path)
    : ProgramFolder(path, path, path, true) {}

// Every path is normalised with cleanPath, so "a/./b/" becomes "a/b".
ProgramFolder::ProgramFolder(QString programFiles, QString config, QString data, bool portable)
    : m_programFiles(clean(programFiles))
    , m_config(clean(config))
    , m_data(clean(data))
    , m_portable(portable) {}

ProgramFolder ProgramFolder::choose(const QString& programFolder, const QString& configLocation,
                                    const QString& dataLocation) {
    const QDir program(programFolder);
    const std::optional<QString> installedFiles = installedProgramFiles(programFolder);
    // An administrator may write where programs are installed: an installed
    // program still keeps to the user's folders.
    const bool portable = QFileInfo(program.filePath(kSettingsFileName)).isFile() ||
                          (!installedFiles && QFileInfo(programFolder).isWritable());
    if (portable)
        return ProgramFolder(programFolder);
    // The program files come from the install when it is found, and otherwise from the
    // executable's folder.
    return ProgramFolder(installedFiles.value_or(programFolder), configLocation, dataLocation, false);
}

QString ProgramFolder::settingsFile() const {
    return QDir(m_config).filePath(kSettingsFileName);
}

QString ProgramFolder::layoutFile() const {
    return QDir(m_config).filePath(QStringLiteral("layout.json"));
}

QString ProgramFolder::watchListFile() const {
    return QDir(m_config).filePath(QStringLiteral("watchlist.json"));
}

QString ProgramFolder::calendarFile() const {
    return QDir(m_config).filePath(QStringLiteral("calendar.txt"));
}

QString ProgramFolder::dataFolder() const {
    return QDir(m_data).filePath(QStringLiteral("Data"));
}

QString ProgramFolder::lockFile() const {
    return QDir(m_config).filePath(QStringLiteral("vantorel.lock"));
}

void ProgramFolder::create() const {
    // The config folder is made first, and the first folder that cannot be made ends the loop with
    // an error.
    for (const QString& folder : {m_config, dataFolder()}) {
        if (QDir().mkpath(folder))
            continue;
        // What stands in the way: the nearest part of the path that exists.
        QFileInfo existing(folder);
        while (!existing.exists() && !existing.isRoot())
            existing = QFileInfo(existing.absolutePath());
        // When that nearest part is a folder, the message reports missing write permission; when
        // it is a file, the message names its path.
        throw Error(QStringLiteral("폴더를 만들 수 없습니다: %1 (%2)")
                        .arg(folder, existing.isDir() ? QStringLiteral("쓰기 권한이 없습니다")
                                                      : QStringLiteral("폴더 자리에 파일이 있습니다: ") +
                                                            existing.absoluteFilePath()));
    }
}

QString ProgramFolder::archiveFolder() const {
    return QDir(m_data).filePath(QStringLiteral("Archive"));
}

} // namespace vantorel
