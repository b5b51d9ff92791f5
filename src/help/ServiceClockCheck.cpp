#include "help/ServiceClockCheck.h"

#include "common/ServiceTime.h"
#include "help/NoticeCheck.h"

#include <QNetworkReply>

namespace vantorel {

namespace {

constexpr int kHourMs = 3600 * 1000;
constexpr qint64 kSmallestChangeMs = 1000;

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
    QNetworkReply* reply = m_client.head(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, sent] {
        reply->deleteLater();
        const QDateTime received = m_pc.now();
        const std::optional<qint64> offset =
            reply->error() == QNetworkReply::NoError
                ? serviceOffsetMs(reply->rawHeader(QByteArrayLiteral("Date")), sent, received)
                : std::nullopt;
        if (offset && (!m_measured || std::abs(*offset - m_offsetMs) >= kSmallestChangeMs)) {
            m_measured = true;
            m_offsetMs = *offset;
            m_trading.setServiceOffset(*offset);
        }
        emit checked();
    });
}

} // namespace vantorel
