#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace vantorel {

// The log's files: one a day (vantorel-YYYY-MM-DD.log) in one folder, kept
// for 14 days and 50 MB in all with the crash reports beside them, the oldest
// going first. A day that outgrows a fifth of the cap goes on in a new file:
// the one written so far becomes a part (vantorel-YYYY-MM-DD.N.log, N from 1
// up), so a day that fills the log alone loses its earliest lines, never its
// latest. Lines are handed over
// to a queue and written by a thread of the writer's own, so no caller ever
// waits on the disk. A folder that cannot be made or written and a full disk
// cost the lines, never the caller: the writer tries again at the next day or
// once a minute has passed.
class LogWriter {
public:
    struct Limits {
        int keepDays = 14;
        qint64 totalBytes = 50LL * 1024 * 1024;
        // Lines waiting beyond this are dropped: a disk that stalls must not
        // fill the memory.
        int queuedLines = 20000;
    };

    explicit LogWriter(QString folder);
    LogWriter(QString folder, Limits limits);
    // Writes what is queued, then stops the thread.
    ~LogWriter();

    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues one line (without its end of line) for the day's file.
    void append(QDate day, QByteArray line);
    // Waits until every line queued so far was written (or dropped).
    void flush();

    const QString& folder() const { return m_folder; }
    // The file the day is written to.
    static QString fileName(QDate day);
    // The day a file of the log (or a part of one) is for; invalid for any
    // other name.
    static QDate dayOf(const QString& fileName);
    // The files holding the day's lines in the folder, the earliest first.
    static QStringList filesOf(const QString& folder, QDate day);

private:
    struct Line {
        QDate day;
        QByteArray text;
    };

    void run();
    void write(const Line& line);
    bool open(QDate day);
    // Sets the day's file aside as its latest part and opens a new one.
    bool startNextPart();
    void close();
    // Removes the files beyond the limits, the oldest first, making room for
    // `incoming` more bytes in today's file; the bytes the other files then hold.
    qint64 prune(QDate today, qint64 incoming);

    QString m_folder;
    Limits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<Line> m_queue;
    qint64 m_queuedTotal = 0;
    qint64 m_written = 0;
    bool m_stop = false;
    int m_flushesWaiting = 0;

    // The writer thread's own.
    std::FILE* m_file = nullptr;
    QDate m_day;
    qint64 m_otherFilesBytes = 0;
    qint64 m_fileBytes = 0;
    qint64 m_retryAt = 0;
    // When removing files last failed to bring the log under its cap: the
    // folder is listed again a second later at most.
    qint64 m_pruneFailedAt = std::numeric_limits<qint64>::min() / 2;

    std::thread m_thread;
};

} // namespace vantorel
