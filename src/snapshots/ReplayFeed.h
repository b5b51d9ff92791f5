#pragma once

#include "common/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <optional>

namespace vantorel {

// Supplies a replay's data folder from a recording (a folder `vantorel-cli follow` wrote):
// each trading minute's two files are copied in once the clock has reached the
// minute, in time order. A missing or damaged file is reported and skipped.
// The files are checked and copied on a thread of the feed's own, so that the
// thread that owns it (the window's) never waits for the disk.
class ReplayFeed : public QObject {
    Q_OBJECT
public:
    // A file now in the data folder, by name.
    using Stored = std::function<void(const QString& fileName)>;
    // One line per file that could not be copied.
    using Problem = std::function<void(const QString& text)>;

    ReplayFeed(const Clock& clock, QString recordingFolder, QString dataFolder, Stored stored,
               Problem problem, QObject* parent = nullptr);
    // Waits for a copy under way.
    ~ReplayFeed() override;

    // Makes the folder to copy from, on the feed's thread before the first
    // copy (e.g. a day taken out of the days kept): the folder, or nothing,
    // which ends the feed; what went wrong is reported in *problems.
    using Preparation = std::function<std::optional<QString>(QStringList* problems)>;
    void setPreparation(Preparation prepare) { m_prepare = std::move(prepare); }

    // Starts the timer (every 100 ms) that runs the passes.
    void start();
    // Starts copying the minutes the clock has reached since the last pass,
    // unless a copy is under way; a long backlog a few minutes at a time.
    void pass();

    QTimer& timer() { return m_timer; }

private:
    // Back on the feed's thread: what the copy brought, and where it stopped.
    void copied(const QStringList& files, const QStringList& problems, const QDateTime& next,
                const std::optional<QString>& prepared);

    const Clock& m_clock;
    QString m_recording;
    Preparation m_prepare;
    QString m_folder;
    Stored m_stored;
    Problem m_problem;
    QTimer m_timer;
    // The next minute to copy; invalid before the first pass.
    QDateTime m_next;
    bool m_copying = false;
    QThreadPool m_pool;
};

} // namespace vantorel
