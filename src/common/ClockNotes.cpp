/*
 * Builds the main window's time notes from the clock, the exchange calendar and the PC's zone.
 * Each note that applies is added in a fixed order (zone, clock offset, closed day or other
 * opening), and the notes are joined with " · ".
 */
#include "common/ClockNotes.h"

#include <QLocale>

#include <QStringList>

#include <cstdlib>

namespace vantorel {

namespace {

constexpr qint64 kNoticeableMs = 2000;

} // namespace

ClockNotes::ClockNotes(const Clock& clock, const ExchangeCalendar& calendar, QTimeZone pcZone)
    : m_clock(clock)
    , m_calendar(calendar)
    , m_pcZone(std::move(pcZone)) {}

// The sign is dropped and the time rounded to the nearest second: 90400 ms gives 90 s, "1분 30초".
// 3600000 ms gives "1시간" alone, and 0 gives "0초".
QString ClockNotes::duration(qint64 ms) {
    const qint64 seconds = (std::abs(ms) + 500) / 1000;
    QStringList parts;
    if (seconds >= 3600)
        parts << QStringLiteral("%1시간").arg(seconds / 3600);
    if (seconds % 3600 >= 60)
        parts << QStringLiteral("%1분").arg(seconds % 3600 / 60);
    if (seconds % 60 != 0 || parts.isEmpty())
        parts << QStringLiteral("%1초").arg(seconds % 60);
    return parts.join(u' ');
}

QString ClockNotes::text() const {
    const QDateTime now = m_clock.now();
    QStringList notes;
    // Offsets are compared at this instant, so a PC zone that has Korea's offset now adds no note.
    if (m_pcZone.offsetFromUtc(now) != koreaZone().offsetFromUtc(now))
        notes << QStringLiteral("한국 시각");
    const qint64 correction = m_clock.correctionMs();
    // correctionMs is how far this clock runs ahead of the PC's, so a positive value means the PC
    // is behind. Exactly 2000 ms adds no note.
    if (std::abs(correction) > kNoticeableMs)
        notes << QStringLiteral("PC 시계가 한국 시각보다 %1 %2")
                     .arg(duration(correction),
                          correction > 0 ? QStringLiteral("늦습니다") : QStringLiteral("빠릅니다"));
    const QDate today = now.date();
    const ExchangeDay day = m_calendar.day(today);
    if (!day.open) {
        const QDate next = m_calendar.nextOpenDay(today);
        QString closed = QStringLiteral("오늘은 휴장일입니다");
        if (next.isValid())
            closed += QStringLiteral(" (다음 거래일 %1)")
                          .arg(QLocale(QLocale::Korean, QLocale::SouthKorea)
                                   .toString(next, QStringLiteral("M월 d일 (ddd)")));
        notes << closed;
    } else if (day.opening != QTime(9, 0)) {
        notes << QStringLiteral("오늘은 %1에 개장합니다").arg(day.opening.toString(QStringLiteral("HH:mm")));
    }
    return notes.join(QStringLiteral(" · "));
}

} // namespace vantorel
