/*
 * Turns clock times into HHMM numbers, and lists the day's minute stems up to now.
 */
#include "snapshots/DownloadPlan.h"

#include "common/Clock.h"
#include "snapshots/SnapshotFiles.h"

namespace vantorel {

int timeOfDayNumber(const QDateTime& time) {
    return time.time().hour() * 100 + time.time().minute();
}

QStringList backlogStems(const QDateTime& now) {
    // By the time's own reading (Korea's), minute by minute.
    const QDate today = now.date();
    // Before 09:00, end is earlier than 09:00, so the loop never runs and the list is empty.
    const QTime end = timeOfDayNumber(now) <= kLastSlotOfDay ? now.time() : QTime(15, 20);
    QStringList stems;
    for (QTime t(9, 0); t <= end && t >= QTime(9, 0); t = t.addSecs(60))
        stems << slotStem(koreaTime(today, t));
    return stems;
}

} // namespace vantorel
