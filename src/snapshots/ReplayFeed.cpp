/*
 * Copies a recording's snapshot files into the data folder as the clock reaches each minute.
 * pass() runs on the feed's thread every 100 ms and hands one task at a time to the feed's own
 * pool. That task may first run the preparation, then copies up to ten minutes and posts the
 * files, problems, next minute and prepared folder back to copied(). m_copying holds off a new
 * task until copied() runs, and m_next keeps the position between passes.
 */
#include "snapshots/ReplayFeed.h"

#include "log/CrashReport.h"
#include "snapshots/DownloadPlan.h"
#include "snapshots/RecordingFolder.h"

#include <QFileInfo>

namespace vantorel {

namespace {

// A pass copies at most this many minutes: a start late in the day catches up
// over a few passes.
constexpr int kMinutesPerPass = 10;

} // namespace

ReplayFeed::ReplayFeed(const Clock& clock, QString recordingFolder, QString dataFolder, Stored stored,
                       Problem problem, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_recording(std::move(recordingFolder))
    , m_folder(std::move(dataFolder))
    , m_stored(std::move(stored))
    , m_problem(std::move(problem)) {
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ReplayFeed::pass);
}

ReplayFeed::~ReplayFeed() {
    m_timer.stop();
    // Waiting keeps a running task from posting to this object after it is gone.
    m_pool.waitForDone();
}

void ReplayFeed::start() {
    m_timer.start();
}

void ReplayFeed::pass() {
    if (m_copying)
        return;
    const QDateTime now = m_clock.now();
    // The first pass, or the first on a new day, starts at 09:00 of the clock's day.
    if (!m_next.isValid() || m_next.date() != now.date())
        m_next = koreaTime(now.date(), QTime(9, 0));
    // Nothing is copied before the next minute comes, or once it is past the day's last slot.
    if (m_next > now || timeOfDayNumber(m_next) > kLastSlotOfDay)
        return;
    m_copying = true;
    // The task takes copies of the position, folders and preparation, so the only member it
    // touches is the post back.
    m_pool.start([this, from = m_next, now, recording = m_recording, folder = m_folder, prepare = m_prepare] {
        prepareThreadForCrashReport();
        QStringList files;
        QStringList problems;
        QDateTime next = from;
        std::optional<QString> prepared;
        if (prepare) {
            prepared = prepare(&problems);
            // An invalid next tells copied() to stop the timer.
            if (!prepared) {
                QMetaObject::invokeMethod(
                    this, [this, problems] { copied({}, problems, {}, std::nullopt); }, Qt::QueuedConnection);
                return;
            }
        }
        const RecordingFolder source(prepared.value_or(recording));
        // Example: at 09:25 with next at 09:00, minutes 09:00 to 09:09 are copied and next becomes
        // 09:10; later passes catch up.
        for (int minutes = 0; minutes < kMinutesPerPass && next <= now; ++minutes) {
            const int minute = timeOfDayNumber(next);
            if (minute > kLastSlotOfDay)
                break;
            files += source.copyMinute(next.date(), minute, folder, &problems);
            next = next.addSecs(60);
        }
        // Dropped with the feed if it is gone by then (it waits for this task).
        QMetaObject::invokeMethod(
            this, [this, files, problems, next, prepared] { copied(files, problems, next, prepared); },
            Qt::QueuedConnection);
    });
}

void ReplayFeed::copied(const QStringList& files, const QStringList& problems, const QDateTime& next,
                        const std::optional<QString>& prepared) {
    m_copying = false;
    if (!next.isValid()) {
        // Nothing to copy from: said once, and no more passes.
        m_timer.stop();
    } else {
        m_next = next;
    }
    // The preparation runs once; later passes copy from the folder it made.
    if (prepared) {
        m_recording = *prepared;
        m_prepare = nullptr;
    }
    for (const QString& file : files)
        m_stored(QFileInfo(file).fileName());
    for (const QString& problem : problems)
        m_problem(problem);
}

} // namespace vantorel
