#pragma once

#include <QString>

namespace vantorel {

// The folder that holds the executable: settings.ini and the data folder live
// there. Tests point it at a temporary folder.
class ProgramFolder {
public:
    explicit ProgramFolder(QString path);

    // The folder of the running executable (not the working directory).
    static ProgramFolder ofExecutable();

    const QString& path() const { return m_path; }
    QString settingsFile() const;
    // Where the windows were left (WindowLayout).
    QString layoutFile() const;
    // The one folder where snapshot files live.
    QString dataFolder() const;
    // Where the days kept live ("지난 날 보관"), beside the data folder.
    QString archiveFolder() const;

private:
    QString m_path;
};

} // namespace vantorel
