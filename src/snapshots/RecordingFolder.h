#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace vantorel {

// A recording: a folder of snapshot files as `vantorel-cli follow` writes
// them (by their names, several days side by side or one day alone), the
// source a replay copies its minutes from. Not the days kept ("지난 날 보관",
// src/archive), which live packed, a file a day.
class RecordingFolder {
public:
    explicit RecordingFolder(QString folder);

    const QString& folder() const { return m_folder; }

    // The days the folder holds files of (from the file names), oldest first.
    QList<QDate> days() const;

    // Copies the minute's buy and sell files of that day into dataFolder (made
    // when missing) and returns the names copied. A missing, empty, oversize or
    // undecodable file, or a pipe or device, is not copied and is reported in
    // *problems (when given), one line each naming the file and why. Never
    // throws, never writes outside dataFolder, reads no more than
    // kLongestSnapshotFile of a file.
    QStringList copyMinute(const QDate& day, int minute /* hour*100+minute */, const QString& dataFolder,
                           QStringList* problems) const;

private:
    QString m_folder;
};

} // namespace vantorel
