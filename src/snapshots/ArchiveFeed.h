#pragma once

#include "common/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace vantorel {

// Supplies a replay's data folder from an archive of `vantorel-cli follow`:
// each trading minute's two files are copied in once the clock has reached the
// minute, in time order. A missing or damaged file is reported and skipped.
class ArchiveFeed : public QObject {
    Q_OBJECT
public:
    // A file now in the data folder, by name.
    using Stored = std::function<void(const QString& fileName)>;
    // One line per file that could not be copied.
    using Problem = std::function<void(const QString& text)>;

    ArchiveFeed(const Clock& clock, QString archiveFolder, QString dataFolder, Stored stored, Problem problem,
                QObject* parent = nullptr);

    // Starts the timer (every 100 ms) that runs the passes.
    void start();
    // Copies the minutes the clock has reached since the last pass; a long
    // backlog a few minutes at a time, so that the thread is not held up.
    void pass();

    QTimer& timer() { return m_timer; }

private:
    const Clock& m_clock;
    QString m_archive;
    QString m_folder;
    Stored m_stored;
    Problem m_problem;
    QTimer m_timer;
    // The next minute to copy; invalid before the first pass.
    QDateTime m_next;
};

} // namespace vantorel
