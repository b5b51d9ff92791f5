#include "common/TradingClock.h"

#include <QMutexLocker>

#include <algorithm>

namespace vantorel {

TradingClock::TradingClock(const Clock& pc)
    : m_pc(pc) {}

qint64 TradingClock::appliedLocked(const QDateTime& pcNow) const {
    if (!m_since.isValid())
        return m_targetMs;
    // Half of each PC millisecond goes to the correction.
    return std::max(m_targetMs, m_fromMs - m_since.msecsTo(pcNow) / 2);
}

QDateTime TradingClock::now() const {
    const QDateTime pcNow = m_pc.now();
    QMutexLocker lock(&m_mutex);
    // A PC clock stepped back stands still until it has caught up again.
    const QDateTime now = pcNow.addMSecs(appliedLocked(pcNow));
    if (!m_told.isValid() || now > m_told)
        m_told = now;
    return m_told;
}

qint64 TradingClock::correctionMs() const {
    const QDateTime pcNow = m_pc.now();
    QMutexLocker lock(&m_mutex);
    return appliedLocked(pcNow);
}

void TradingClock::setServiceOffset(qint64 offsetMs) {
    const QDateTime pcNow = m_pc.now();
    QMutexLocker lock(&m_mutex);
    const qint64 applied = appliedLocked(pcNow);
    m_targetMs = offsetMs;
    // Back at once as far as no time told is undone; the rest runs down.
    const qint64 floor = m_told.isValid() ? pcNow.msecsTo(m_told) : offsetMs;
    const qint64 from = std::min(applied, std::max(offsetMs, floor));
    if (offsetMs < from) {
        m_fromMs = from;
        m_since = pcNow;
    } else {
        m_since = {};
    }
}

} // namespace vantorel
