#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace vantorel {

// Korea's time zone, the exchange's: the service names its files by Korea's
// minutes, whatever the zone of the member's PC.
const QTimeZone& koreaZone();

// The time of the day in Korea.
QDateTime koreaTime(const QDate& day, const QTime& time);

// Where every rule that reads the time gets it; tests set it by hand. The time
// is Korea's (koreaZone()). The auto mode reads it from pool threads, so now()
// must be safe from any thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // How far this clock runs ahead of the PC's own (negative: behind), once
    // corrected by the service's clock.
    virtual qint64 correctionMs() const { return 0; }
};

// The PC's clock, read in Korea's time.
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc().toTimeZone(koreaZone()); }
};

// The system clock set to another time at construction, running at real speed
// from there: for rehearsing a trading day at any hour.
class ShiftedClock final : public Clock {
public:
    explicit ShiftedClock(const QDateTime& start)
        : m_shiftMs(QDateTime::currentDateTimeUtc().msecsTo(start)) {}
    QDateTime now() const override { return SystemClock().now().addMSecs(m_shiftMs); }

private:
    qint64 m_shiftMs;
};

// "HH:MM" or "HH:MM:SS" as that time of the given day in Korea; nothing for other text.
std::optional<QDateTime> timeOfDay(const QString& text, const QDate& day);

} // namespace vantorel
