#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace vantorel {

class DayArchiveWriter;
struct SnapshotRead;

// The "지난 날 보관" choice in settings.ini: off unless the member turns it on.
struct KeepChoice {
    static constexpr int kDefaultDays = 250; // about a trading year
    static constexpr int kMostDays = 5000;

    bool keep = false;
    int days = kDefaultDays;

    // As settings.ini says it; a missing or unreadable value is the default.
    static KeepChoice read(const QString& settingsFile);
    // Throws Error when the file cannot be written.
    void write(const QString& settingsFile) const;
};

// Keeps each snapshot file the program stores in the archive as it comes (a
// crash keeps the morning), on a thread of the keeper's own: the thread that
// hands it files never waits for the disk. Files are added in the order
// handed over; the index is written whenever none is left waiting. Problems come back as signals on the
// keeper's thread.
class ArchiveKeeper : public QObject {
    Q_OBJECT
public:
    ArchiveKeeper(QString archiveFolder, QString dataFolder, QObject* parent = nullptr);
    // Waits for the files handed over.
    ~ArchiveKeeper() override;

    const QString& archiveFolder() const { return m_archive; }
    bool isKeeping() const { return m_keeping; }

    // Starts keeping: the archive is claimed, its oldest days beyond `days`
    // pruned, and the data folder's snapshot files already there added.
    void start(int days);
    // No more files are kept (the archive stays as it is) and the archive is
    // let go once the files handed over are in.
    void stop();
    // The file (its name in the data folder) is stored and read: kept soon
    // after. Reads wait in memory up to kBytesHeld; past them (a backlog
    // stored at once) the keeper reads the file itself when it comes to it.
    void keep(const QString& fileName, std::shared_ptr<const SnapshotRead> snapshot);
    static constexpr qint64 kBytesHeld = 8 * 1024 * 1024;

    // Waits until every file handed over is in the archive.
    void waitForIdle();

signals:
    void kept(const QString& fileName);
    void problem(const QString& text);

private:
    void report(const QString& text);

    QString m_archive;
    QString m_data;
    bool m_keeping = false;
    // Used on the pool's one thread only.
    std::shared_ptr<DayArchiveWriter> m_writer;
    // Files handed over and not yet added, and the bytes of their reads held.
    std::atomic<int> m_queued = 0;
    std::atomic<qint64> m_heldBytes = 0;
    QThreadPool m_pool;
};

} // namespace vantorel
