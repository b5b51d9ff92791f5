#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace vantorel {

struct SnapshotRead;

// Adds snapshot files to the archive DayArchive reads. A day's data file only
// grows (each file one zstd frame appended) and its index is replaced whole,
// written aside and renamed, after each file: a cut at any moment leaves the
// day as it was after the last file kept, and the next writer drops whatever
// the cut left after it. Nothing is written outside the archive's folder.
// One writer per folder at a time, across processes (a lock file); one thread
// at a time per writer.
class DayArchiveWriter {
public:
    explicit DayArchiveWriter(QString folder);
    ~DayArchiveWriter();

    const QString& folder() const { return m_folder; }

    // Makes the folder when missing and claims it; false with why when another
    // writer holds it or it cannot be made.
    bool open(QString* why);

    // Keeps one snapshot file, byte for byte: its name ("B"/"S" + "YYYYMMDD_HHMM"
    // + ".dat", 09:00–15:20) says the day, the minute and the side. The same
    // bytes again are kept once; other bytes for a minute kept replace it.
    // False with why (a name of no trading minute, a file too long, a day whose
    // kept files are damaged and so never written over, a disk that fails).
    // The day's index is written after the file (Now), or once another day's
    // file comes, at writeIndex() or when the writer goes (Later: many files
    // at a time; a cut loses those since the index was last written).
    enum class IndexWrite { Now, Later };
    bool add(const QString& fileName, const QByteArray& bytes, QString* why,
             IndexWrite later = IndexWrite::Now);
    // The same, with the file as read already (its bytes, payload and text).
    bool add(const QString& fileName, const SnapshotRead& snapshot, QString* why,
             IndexWrite later = IndexWrite::Now);
    // Reads the file (a plain file, bounded) and adds it under its name.
    bool addFile(const QString& path, QString* why, IndexWrite later = IndexWrite::Now);
    // Writes the open day's index when files were added since; false with why.
    bool writeIndex(QString* why);

    // Removes the oldest days beyond the newest `keep` ones, and what cut
    // writes left behind; returns the days removed.
    QList<QDate> prune(int keep, QStringList* problems = nullptr);

private:
    struct OpenDay;
    bool openDay(const QDate& day, QString* why);
    // The snapshot, when given, is the bytes' read; else they are decoded here
    // when they are not kept already.
    bool addBytes(const QString& fileName, const QByteArray& bytes, const SnapshotRead* snapshot,
                  QString* why, IndexWrite later);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<OpenDay> m_day;
};

} // namespace vantorel
