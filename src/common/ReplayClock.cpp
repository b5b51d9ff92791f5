/*
 * Replay time is the anchored replay time plus the base clock's time since its anchor, times the
 * speed; while paused it stays frozen at the anchor. Each change of speed, pause, resume or step
 * re-anchors both times first, so the replay neither jumps nor rescales the span it has already
 * run. One mutex guards all state, and nowLocked and anchor expect their caller to hold it.
 */
#include "common/ReplayClock.h"

#include <QMutexLocker>

#include <algorithm>

namespace vantorel {

ReplayClock::ReplayClock(const Clock& base, const QDateTime& start, int speed)
    : m_base(base)
    , m_anchorReplay(start)
    , m_anchorBase(base.now())
    , m_speed(std::max(1, speed)) {}

QDateTime ReplayClock::nowLocked(const QDateTime& baseNow) const {
    if (m_paused)
        return m_anchorReplay;
    // With speed 4 and 1500 ms of base time since the anchor, the replay stands 6000 ms past its
    // anchor.
    return m_anchorReplay.addMSecs(m_anchorBase.msecsTo(baseNow) * m_speed);
}

void ReplayClock::anchor(const QDateTime& replayTime) {
    m_anchorReplay = replayTime;
    m_anchorBase = m_base.now();
}

QDateTime ReplayClock::now() const {
    QMutexLocker lock(&m_mutex);
    return nowLocked(m_base.now());
}

int ReplayClock::speed() const {
    QMutexLocker lock(&m_mutex);
    return m_speed;
}

void ReplayClock::setSpeed(int speed) {
    QMutexLocker lock(&m_mutex);
    anchor(nowLocked(m_base.now()));
    m_speed = std::max(1, speed);
}

bool ReplayClock::isPaused() const {
    QMutexLocker lock(&m_mutex);
    return m_paused;
}

void ReplayClock::pause() {
    QMutexLocker lock(&m_mutex);
    if (m_paused)
        return;
    anchor(nowLocked(m_base.now()));
    m_paused = true;
}

void ReplayClock::resume() {
    QMutexLocker lock(&m_mutex);
    if (!m_paused)
        return;
    anchor(m_anchorReplay);
    m_paused = false;
}

void ReplayClock::stepMinute() {
    QMutexLocker lock(&m_mutex);
    const QDateTime current = nowLocked(m_base.now());
    const QTime t = current.time();
    const QDateTime minuteStart = koreaTime(current.date(), QTime(t.hour(), t.minute()));
    anchor(minuteStart.addSecs(60));
}

} // namespace vantorel
