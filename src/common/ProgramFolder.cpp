#include "common/ProgramFolder.h"

#include "common/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantorel {

namespace {

const QString kSettingsFileName = QStringLiteral("settings.ini");

// An installed program's own files, relative to its executable's folder.
const QString kInstalledFiles = QStringLiteral("../share/vantorel");

QString clean(const QString& path) {
    return QDir::cleanPath(path);
}

} // namespace

ProgramFolder::ProgramFolder(QString path)
    : ProgramFolder(path, path, path, true) {}

ProgramFolder::ProgramFolder(QString programFiles, QString config, QString data, bool portable)
    : m_programFiles(clean(programFiles))
    , m_config(clean(config))
    , m_data(clean(data))
    , m_portable(portable) {}

ProgramFolder ProgramFolder::ofExecutable() {
    return choose(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

ProgramFolder ProgramFolder::choose(const QString& programFolder, const QString& configLocation,
                                    const QString& dataLocation) {
    const QDir program(programFolder);
    const QString installedFiles = program.filePath(kInstalledFiles);
    // Root may write /usr/bin: an installed program still keeps to the user's folders.
    const bool installed = QFileInfo(installedFiles).isDir();
    const bool portable = QFileInfo(program.filePath(kSettingsFileName)).isFile() ||
                          (!installed && QFileInfo(programFolder).isWritable());
    if (portable)
        return ProgramFolder(programFolder);
    return ProgramFolder(installed ? installedFiles : programFolder, configLocation, dataLocation, false);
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
    for (const QString& folder : {m_config, dataFolder()}) {
        if (QDir().mkpath(folder))
            continue;
        // What stands in the way: the nearest part of the path that exists.
        QFileInfo existing(folder);
        while (!existing.exists() && !existing.isRoot())
            existing = QFileInfo(existing.absolutePath());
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
