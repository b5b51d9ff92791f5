#pragma once

#include "common/Clock.h"

#include <QMutex>

namespace vantorel {

// An earlier day's time, running at a chosen speed over a base clock (the
// system clock in the program, a settable one in tests). It can be paused,
// resumed and stepped to the next whole minute. Safe from any thread, as every
// clock must be.
class ReplayClock final : public Clock {
public:
    // Starts at start, running at speed times the base clock's pace.
    ReplayClock(const Clock& base, const QDateTime& start, int speed);

    QDateTime now() const override;

    int speed() const;
    // The replay keeps its current time and runs on at the new speed (at least 1).
    void setSpeed(int speed);

    bool isPaused() const;
    void pause();
    void resume();

    // Jumps to the start of the next minute; a paused clock stays paused there.
    void stepMinute();

private:
    // The replay time at the base clock's time now, under the lock.
    QDateTime nowLocked(const QDateTime& baseNow) const;
    void anchor(const QDateTime& replayTime);

    const Clock& m_base;
    mutable QMutex m_mutex;
    QDateTime m_anchorReplay;
    QDateTime m_anchorBase;
    int m_speed;
    bool m_paused = false;
};

} // namespace vantorel
