/*
 * Drives a replay by copying archived minutes into the data folder as the clock passes them. A 100
 * ms timer runs pass(), which keeps m_next as the next minute to copy. It copies up to
 * kMinutesPerPass minutes per run through ArchiveSource and reports each copied file and each
 * problem through the two callbacks.
 */
#include "snapshots/ArchiveFeed.h"

#include "snapshots/ArchiveSource.h"
#include "snapshots/DownloadPlan.h"

#include <QFileInfo>

namespace vantorel {

namespace {

// A pass copies at most this many minutes: a start late in the day catches up
// over a few passes.
constexpr int kMinutesPerPass = 10;

} // namespace

ArchiveFeed::ArchiveFeed(const Clock& clock, QString archiveFolder, QString dataFolder, Stored stored,
                         Problem problem, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_archive(std::move(archiveFolder))
    , m_folder(std::move(dataFolder))
    , m_stored(std::move(stored))
    , m_problem(std::move(problem)) {
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ArchiveFeed::pass);
}

void ArchiveFeed::start() {
    m_timer.start();
}

void ArchiveFeed::pass() {
    const QDateTime now = m_clock.now();
    // On the first pass or a new day, copying starts over from 09:00.
    if (!m_next.isValid() || m_next.date() != now.date())
        m_next = QDateTime(now.date(), QTime(9, 0));
    const ArchiveSource source(m_archive);
    for (int copied = 0; copied < kMinutesPerPass && m_next <= now; ++copied) {
        const int minute = timeOfDayNumber(m_next);
        // Past the day's last slot, m_next stays put, so every later pass that day stops here too.
        if (minute > kLastSlotOfDay)
            return;
        QStringList problems;
        const QStringList files = source.copyMinute(m_next.date(), minute, m_folder, &problems);
        // m_next moves on before the callbacks run, so a minute is not copied again even if one of
        // them throws.
        m_next = m_next.addSecs(60);
        for (const QString& file : files)
            m_stored(QFileInfo(file).fileName());
        for (const QString& problem : std::as_const(problems))
            m_problem(problem);
    }
}

} // namespace vantorel
