#pragma once

#include <QString>

#include <optional>

namespace vantorel {

// Where the program's files live. Portable: a settings.ini beside the
// executable, or a folder beside it the member may write that is not an
// installed program's, keeps everything there. Otherwise the member's own
// folders: settings.ini, layout.json and watchlist.json in the user's config
// location, Data in the user's data location. Nothing is then written beside
// the program. Tests point it at a temporary folder.
class ProgramFolder {
public:
    // Everything in one folder: the portable mode, a test's or a replay's folder.
    explicit ProgramFolder(QString path);

    // The folders of the running executable, by the rule above; the user's
    // locations come from QStandardPaths (the application's name must be set):
    // on Windows settings roam with the member (%APPDATA%), the data stays on
    // the PC (%LOCALAPPDATA%).
    static ProgramFolder ofExecutable();
    // Where an installed program in `programFolder` keeps its own files, or
    // nothing when it is not installed: share/vantorel beside its bin folder on
    // Linux; on Windows the folder itself, when it lies under Program Files.
    static std::optional<QString> installedProgramFiles(const QString& programFolder);
    // The same rule for an executable in `programFolder`, the user's config and
    // data locations given.
    static ProgramFolder choose(const QString& programFolder, const QString& configLocation,
                                const QString& dataLocation);

    bool isPortable() const { return m_portable; }
    // The program's own files (the manual): beside the executable, or in
    // share/vantorel of an installed program.
    const QString& programFiles() const { return m_programFiles; }
    // Where settings.ini, layout.json and watchlist.json live.
    const QString& configFolder() const { return m_config; }
    // Where the member's data folders live: Data, and any other kept beside it.
    const QString& dataLocation() const { return m_data; }

    QString settingsFile() const;
    // Where the windows were left (WindowLayout).
    QString layoutFile() const;
    // The watch list (WatchList).
    QString watchListFile() const;
    // The member's own corrections to the exchange's calendar (ExchangeCalendar).
    QString calendarFile() const;
    // The one folder where snapshot files live.
    QString dataFolder() const;
    // Where the days kept live ("지난 날 보관"), beside the data folder.
    QString archiveFolder() const;
    // The claim of the copy of the program that runs on these folders.
    QString lockFile() const;

    // Makes the config and data folders when missing; throws Error naming the
    // folder that cannot be made.
    void create() const;

private:
    ProgramFolder(QString programFiles, QString config, QString data, bool portable);

    QString m_programFiles;
    QString m_config;
    QString m_data;
    bool m_portable = true;
};

} // namespace vantorel
