#pragma once

#include "common/Config.h"
#include "common/TradingClock.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>

#include <optional>

namespace vantorel {

// Sets the trading clock to the service's: asks the web site's notice check
// now and every hour, and measures the PC's clock against its Date
// header (ServiceTime). A change of less than a second is left alone (the
// header tells whole seconds), one of over a minute waits for a second reading
// that agrees; no answer, or one not to be trusted, leaves the clock as it is. Never blocks: the answer comes
// while the windows run.
class ServiceClockCheck : public QObject {
    Q_OBJECT
public:
    ServiceClockCheck(Config::Site site, const Clock& pc, TradingClock& trading, QObject* parent = nullptr);

    void start();

signals:
    // After each answer, whether or not it changed the clock.
    void checked();

private:
    void ask();
    // Takes one reading; true when it asked again for a second one to confirm it.
    bool take(qint64 offsetMs);

    Config::Site m_site;
    const Clock& m_pc;
    TradingClock& m_trading;
    QNetworkAccessManager m_client;
    QTimer m_hourly;
    bool m_measured = false;
    qint64 m_offsetMs = 0;
    std::optional<qint64> m_unconfirmedMs;
};

} // namespace vantorel
