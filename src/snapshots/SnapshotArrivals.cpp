#include "snapshots/SnapshotArrivals.h"

#include "log/CrashReport.h"

#include <QCoreApplication>
#include <QDir>

namespace vantorel {

SnapshotArrivals::SnapshotArrivals(QString dataFolder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(dataFolder)) {
    // One thread: files are read, and handed on, in the order they came.
    m_pool.setMaxThreadCount(1);
}

SnapshotArrivals::~SnapshotArrivals() {
    m_pool.clear();
    m_pool.waitForDone();
}

void SnapshotArrivals::add(const QString& fileName) {
    ++m_notHandedOn[fileName];
    const QString path = QDir(m_folder).filePath(fileName);
    m_pool.start([this, fileName, path] {
        prepareThreadForCrashReport();
        auto snapshot = std::make_shared<const SnapshotRead>(readSnapshot(path));
        // Dropped with this object if it is gone by then (it waits for its reads).
        QMetaObject::invokeMethod(
            this, [this, fileName, snapshot] { finished(fileName, snapshot); }, Qt::QueuedConnection);
    });
}

void SnapshotArrivals::finished(const QString& fileName,
                                const std::shared_ptr<const SnapshotRead>& snapshot) {
    const auto it = m_notHandedOn.find(fileName);
    if (it != m_notHandedOn.end() && --*it == 0)
        m_notHandedOn.erase(it);
    emit fileRead(fileName, snapshot);
}

void SnapshotArrivals::waitForIdle() {
    m_pool.waitForDone();
    // The reads wait in the event queue to be handed on: now, and nothing else.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

} // namespace vantorel
