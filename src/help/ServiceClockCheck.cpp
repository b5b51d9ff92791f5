#include "help/ServiceClockCheck.h"

#include "common/ServiceTime.h"
#include "help/NoticeCheck.h"

#include <QNetworkReply>

#include <cstdlib>
#include <memory>
#include <utility>

namespace vantorel {

namespace {

constexpr int kHourMs = 3600 * 1000;
constexpr qint64 kSmallestChangeMs = 1000;
// A change beyond this needs two readings that agree within kAgreementMs.
constexpr qint64 kConfirmBeyondMs = 60 * 1000;
constexpr qint64 kAgreementMs = 2000;

} // namespace

ServiceClockCheck::ServiceClockCheck(Config::Site site, const Clock& pc, TradingClock& trading,
                                     QObject* parent)
    : QObject(parent)
    , m_site(std::move(site))
    , m_pc(pc)
    , m_trading(trading) {
    m_hourly.setInterval(kHourMs);
    connect(&m_hourly, &QTimer::timeout, this, &ServiceClockCheck::ask);
}

void ServiceClockCheck::start() {
    if (m_site.host.isEmpty())
        return;
    ask();
    m_hourly.start();
}

void ServiceClockCheck::ask() {
    QNetworkRequest request(noticeCheckUrl(m_site));
    request.setTransferTimeout(m_site.checkTimeoutMs);
    const QDateTime sent = m_pc.now();
    // The same request as the notice check's; the answer's headers are all it
    // needs, whatever their status, and its body is not waited for.
    QNetworkReply* reply = m_client.get(request);
    auto measured = std::make_shared<bool>(false);
    const auto measure = [this, reply, sent, measured] {
        if (std::exchange(*measured, true))
            return;
        const QDateTime received = m_pc.now();
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        const std::optional<qint64> offset =
            answered ? serviceOffsetMs(reply->rawHeader(QByteArrayLiteral("Date")), sent, received)
                     : std::nullopt;
        reply->abort();
        if (!offset || !take(*offset))
            emit checked();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, measure);
    connect(reply, &QNetworkReply::finished, this, [reply, measure] {
        measure();
        reply->deleteLater();
    });
}

bool ServiceClockCheck::take(qint64 offsetMs) {
    if (m_unconfirmedMs) {
        const bool agrees = std::abs(offsetMs - *m_unconfirmedMs) <= kAgreementMs;
        m_unconfirmedMs.reset();
        if (!agrees)
            return false; // the next hour's check tries again
    } else if (std::abs(offsetMs - m_offsetMs) > kConfirmBeyondMs) {
        // One answer is not enough to move the clock this far: a glitch or a
        // stale cache would stop the day's requests. A second reading at once
        // must tell the same.
        m_unconfirmedMs = offsetMs;
        ask();
        return true;
    }
    if (!m_measured || std::abs(offsetMs - m_offsetMs) >= kSmallestChangeMs) {
        m_measured = true;
        m_offsetMs = offsetMs;
        m_trading.setServiceOffset(offsetMs);
    }
    return false;
}

} // namespace vantorel
