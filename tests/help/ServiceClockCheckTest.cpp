/*
 * Tests ServiceClockCheck, which reads the time from the site's HTTP answers and sets a
 * TradingClock's correction so that trading time follows the site rather than the PC.
 * correctionAfterCheck runs one check against a SettableClock set off from real time by a given
 * amount, keeps that clock moving during the wait, and returns the correction once the checked
 * signal fires. The site is either the notice site process or a ScriptedDateSite that serves Date
 * headers in a set order. The last test shows that a large move needs a second reading that
 * agrees.
 */
#include "help/ServiceClockCheck.h"

#include "support/EventLoop.h"
#include "support/NoticeSiteProcess.h"
#include "support/SettableClock.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdlib>

namespace vantorel {
namespace {

Config::Site clockSiteOn(quint16 httpPort) {
    Config::Site site;
    site.host = QStringLiteral("127.0.0.1");
    site.httpPort = httpPort;
    site.checkTimeoutMs = 5000;
    return site;
}

// The PC's clock off the real one (the site's) by the given amount; the
// trading clock once the site has answered.
qint64 correctionAfterCheck(quint16 port, qint64 pcAheadMs) {
    test::SettableClock pc(QDateTime::currentDateTimeUtc().addMSecs(pcAheadMs));
    TradingClock trading(pc);
    ServiceClockCheck check(clockSiteOn(port), pc, trading);
    QSignalSpy checked(&check, &ServiceClockCheck::checked);
    check.start();
    // The PC's clock runs meanwhile.
    EXPECT_TRUE(test::waitUntil([&] {
        pc.set(QDateTime::currentDateTimeUtc().addMSecs(pcAheadMs));
        return !checked.isEmpty();
    }));
    return trading.correctionMs();
}

TEST(ServiceClockCheck, SetsTheTradingClockToTheSitesWhateverThePcsClock) {
    QTemporaryDir dir;
    test::NoticeSiteProcess site(dir.path());
    // The site tells whole seconds: within one and a half of the truth.
    for (const qint64 pcAheadMs : {-90000LL, 90000LL, -3LL * 3600 * 1000, 0LL}) {
        const qint64 correction = correctionAfterCheck(site.httpPort(), pcAheadMs);
        // The correction should cancel the offset. For example, with the PC 90000 ms ahead, a
        // correction of about -90000 gives a sum near 0, and the sum must stay within 1500 ms.
        EXPECT_LE(std::abs(correction + pcAheadMs), 1500) << pcAheadMs << " " << correction;
    }
}

TEST(ServiceClockCheck, WithoutAnAnswerThePcsClockStands) {
    // A port nobody listens on.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // With no answer the correction stays 0, even though the PC's clock is 90 s behind.
    EXPECT_EQ(correctionAfterCheck(port, -90000), 0);
}

// A site whose answers carry the Date headers given, one a connection, in turn.
class ScriptedDateSite : public QTcpServer {
public:
    explicit ScriptedDateSite(QList<QByteArray> dates)
        : m_dates(std::move(dates)) {
        EXPECT_TRUE(listen(QHostAddress::LocalHost));
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Every pending connection is taken, and each one gets the next date in the list. Once
            // the list is used up, a connection gets an empty Date.
            while (QTcpSocket* socket = nextPendingConnection()) {
                const QByteArray date = m_dates.isEmpty() ? QByteArray() : m_dates.takeFirst();
                // The answer is written once the request arrives. The Connection: close header and
                // the disconnect then end the exchange.
                connect(socket, &QTcpSocket::readyRead, socket, [socket, date] {
                    socket->write("HTTP/1.1 200 OK\r\nDate: " + date +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }

private:
    QList<QByteArray> m_dates;
};

QByteArray httpDate(const QDateTime& at) {
    // The C locale gives English day and month names whatever the system's locale is, and the time
    // is converted to UTC before it is marked GMT.
    return QLocale::c().toString(at.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " GMT";
}

TEST(ServiceClockCheck, MovesTheClockFarOnlyWhenASecondReadingAgrees) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 hours3 = 3LL * 3600 * 1000;
    struct Case {
        const char* what;
        QList<QByteArray> dates;
        qint64 correctionMs;
    };
    // Two readings 3 h ahead move the clock by 3 h. A second reading at the PC's own time, or a
    // second reading that cannot be parsed, leaves the correction at 0. Each result must fall
    // within 2000 ms of the expected value.
    const Case cases[] = {
        {"two readings 3 h ahead", {httpDate(now.addMSecs(hours3)), httpDate(now.addMSecs(hours3))}, hours3},
        {"one reading 3 h ahead, then the PC's time", {httpDate(now.addMSecs(hours3)), httpDate(now)}, 0},
        {"one reading 9 h ahead, then none", {httpDate(now.addSecs(9 * 3600)), "garbled"}, 0},
    };
    for (const Case& c : cases) {
        ScriptedDateSite site(c.dates);
        const qint64 correction = correctionAfterCheck(site.serverPort(), 0);
        EXPECT_LE(std::abs(correction - c.correctionMs), 2000) << c.what << " " << correction;
    }
}

} // namespace
} // namespace vantorel
