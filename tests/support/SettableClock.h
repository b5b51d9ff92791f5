#pragma once

#include "common/Clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace vantorel::test {

// A clock the test sets by hand. Pool tasks read it too, hence the lock.
class SettableClock final : public Clock {
public:
    // A time without a zone (QDateTime(day, time)) is read as Korea's, so that
    // tests write the trading day's times whatever the machine's zone.
    explicit SettableClock(const QDateTime& now = {})
        : m_now(inKorea(now)) {}
    QDateTime now() const override {
        QMutexLocker lock(&m_mutex);
        return m_now;
    }
    void set(const QDateTime& now) {
        QMutexLocker lock(&m_mutex);
        m_now = inKorea(now);
    }

    static QDateTime inKorea(const QDateTime& time) {
        if (!time.isValid())
            return time;
        return time.timeSpec() == Qt::LocalTime ? koreaTime(time.date(), time.time())
                                                : time.toTimeZone(koreaZone());
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
};

} // namespace vantorel::test
