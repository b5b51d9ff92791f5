#include "help/ServiceClockCheck.h"

#include "support/EventLoop.h"
#include "support/NoticeSiteProcess.h"
#include "support/SettableClock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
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
        EXPECT_LE(std::abs(correction + pcAheadMs), 1500) << pcAheadMs << " " << correction;
    }
}

TEST(ServiceClockCheck, WithoutAnAnswerThePcsClockStands) {
    // A port nobody listens on.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(correctionAfterCheck(port, -90000), 0);
}

} // namespace
} // namespace vantorel
