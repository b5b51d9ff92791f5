#pragma once

#include "snapshots/SnapshotFiles.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>

namespace vantorel {

// Each snapshot file that comes into the data folder (stored by the transfer,
// copied in by a replay's feed) is read once, on a thread of its own, and the
// read is handed to every reader of it (the day index, the days kept, the main
// window's load) on the thread that owns this, in the order the files came.
class SnapshotArrivals : public QObject {
    Q_OBJECT
public:
    explicit SnapshotArrivals(QString dataFolder, QObject* parent = nullptr);
    // Waits for the read under way; the files waiting are not read and no
    // read is handed on.
    ~SnapshotArrivals() override;

    // The file (its name in the data folder) has come, or come again: read soon.
    void add(const QString& fileName);
    // Whether the file is being read, or waits to be.
    bool isReading(const QString& fileName) const { return m_notHandedOn.contains(fileName); }
    // Waits until every file handed over is read, and hands the reads on.
    void waitForIdle();

signals:
    void fileRead(const QString& fileName, std::shared_ptr<const SnapshotRead> snapshot);

private:
    void finished(const QString& fileName, const std::shared_ptr<const SnapshotRead>& snapshot);

    QString m_folder;
    QThreadPool m_pool;
    // Files handed over and not handed on yet, each with how many times.
    QHash<QString, int> m_notHandedOn;
};

} // namespace vantorel
