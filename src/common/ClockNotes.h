#pragma once

#include "common/Clock.h"
#include "common/ExchangeCalendar.h"

#include <QString>
#include <QTimeZone>

namespace vantorel {

// The main window's quiet line about time: that its times are Korea's when the
// PC keeps another zone, how far the PC's clock is off the service's when that
// is over 2 s, and a closed day or a late opening with its hours.
class ClockNotes {
public:
    ClockNotes(const Clock& clock, const ExchangeCalendar& calendar,
               QTimeZone pcZone = QTimeZone::systemTimeZone());

    // The notes that apply now, joined; empty when none does.
    QString text() const;

    // "1분 30초": whole hours, minutes and seconds, the zero ones left out.
    static QString duration(qint64 ms);

private:
    const Clock& m_clock;
    const ExchangeCalendar& m_calendar;
    QTimeZone m_pcZone;
};

} // namespace vantorel
