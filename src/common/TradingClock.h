#pragma once

#include "common/Clock.h"

#include <QMutex>

namespace vantorel {

// The PC's clock corrected to the service's: the PC's time plus the difference
// last measured (ServiceTime). A correction forward applies at once (the
// scheduler asks for every minute it passes); one backward never turns the
// clock back past a time it has told: as far as it would, the clock runs at
// half speed until it has lost the difference, so that no minute begins twice;
// a PC clock stepped back makes it stand until the PC has caught up.
// Safe from any thread.
class TradingClock final : public Clock {
public:
    explicit TradingClock(const Clock& pc);

    QDateTime now() const override;
    // The difference now applied, which moves towards the last one measured.
    qint64 correctionMs() const override;

    // The service's clock runs offsetMs ahead of the PC's.
    void setServiceOffset(qint64 offsetMs);

private:
    qint64 appliedLocked(const QDateTime& pcNow) const;

    const Clock& m_pc;
    mutable QMutex m_mutex;
    qint64 m_targetMs = 0;
    // While a backward correction runs down: the difference applied at m_since.
    qint64 m_fromMs = 0;
    QDateTime m_since;
    // The latest time now() has told.
    mutable QDateTime m_told;
};

} // namespace vantorel
