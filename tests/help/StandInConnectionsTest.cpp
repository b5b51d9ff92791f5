#include "support/EventLoop.h"
#include "support/NoticeSiteProcess.h"
#include "support/SmsGatewayProcess.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace vantorel {
namespace {

constexpr int kIdleLimitMs = 600;

// One stand-in endpoint and a request it answers at once.
struct Endpoint {
    const char* what;
    quint16 port;
    bool tls;
    QByteArray request;
};

std::unique_ptr<QSslSocket> connectTo(const Endpoint& endpoint) {
    auto socket = std::make_unique<QSslSocket>();
    // What is tested is how the stand-in treats the connection, not its certificate.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    if (endpoint.tls)
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), endpoint.port);
    else
        socket->connectToHost(QStringLiteral("127.0.0.1"), endpoint.port);
    // A failed wait only records a non-fatal failure. The socket is still returned, so the
    // caller's own checks run and fail on it.
    const bool ready = test::waitUntil(
        [&] {
            return endpoint.tls ? socket->isEncrypted() : socket->state() == QAbstractSocket::ConnectedState;
        },
        5000);
    if (!ready)
        ADD_FAILURE() << endpoint.what << ": no connection";
    return socket;
}

class StandInConnections : public ::testing::Test {
protected:
    // m_folder is declared before m_site, so its path exists when the site process is built with
    // it.
    StandInConnections()
        : m_gateway({QStringLiteral("--idle-limit-ms"), QString::number(kIdleLimitMs)})
        , m_site(m_folder.path(), {QStringLiteral("--idle-limit-ms"), QString::number(kIdleLimitMs)}) {}

    std::vector<Endpoint> endpoints() const {
        return {
            {"SMS gateway", m_gateway.port(), true,
             "POST /messages/v4/send HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n"},
            {"notice check", m_site.httpPort(), false,
             "GET /community/notice_check.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
            {"notice page", m_site.httpsPort(), true,
             "GET /community/notice.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        };
    }

    QTemporaryDir m_folder;
    test::SmsGatewayProcess m_gateway;
    test::NoticeSiteProcess m_site;
};

TEST_F(StandInConnections, AConnectionOnWhichNothingMovesIsClosedAtTheIdleLimit) {
    for (const Endpoint& endpoint : endpoints()) {
        const auto stalled = connectTo(endpoint);
        // Half a request, then nothing.
        stalled->write(endpoint.request.left(20));
        QElapsedTimer waited;
        waited.start();
        EXPECT_TRUE(test::waitUntil([&] { return stalled->state() == QAbstractSocket::UnconnectedState; },
                                    kIdleLimitMs + 4000))
            << endpoint.what;
        // Rules out a close that comes at once instead of at the idle limit.
        EXPECT_GE(waited.elapsed(), kIdleLimitMs / 2) << endpoint.what;
    }
}

TEST_F(StandInConnections, AWholeRequestIsAnsweredWithinASecondWhileAnotherClientTrickles) {
    for (const Endpoint& endpoint : endpoints()) {
        // A byte every 100 ms: never idle long enough to be closed, never done.
        const auto trickling = connectTo(endpoint);
        QByteArray slowRequest = endpoint.request;
        // Dropping the final four bytes removes the blank line that ends the headers, so however
        // many bytes drip in, the request never completes.
        slowRequest.chop(4);
        qsizetype sent = 0;
        // Declared after trickling, slowRequest and sent, so it is destroyed first and never fires
        // on a freed socket or buffer.
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, [&] {
            if (sent < slowRequest.size())
                trickling->write(slowRequest.mid(sent++, 1));
        });
        drip.start(100);
        // About five bytes go out before the second client connects.
        test::spin(500);

        const auto whole = connectTo(endpoint);
        QElapsedTimer answered;
        answered.start();
        whole->write(endpoint.request);
        QByteArray answer;
        // The wait's result is not checked here; a missing answer shows up in the startsWith check
        // below.
        test::waitUntil(
            [&] {
                answer += whole->readAll();
                return answer.contains("\r\n\r\n");
            },
            5000);
        EXPECT_LT(answered.elapsed(), 1000) << endpoint.what;
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 ")) << endpoint.what << ": " << answer.toStdString();
        // A byte every 100 ms keeps the trickler under the 600 ms idle limit, so it must still be
        // open.
        EXPECT_EQ(trickling->state(), QAbstractSocket::ConnectedState) << endpoint.what;
    }
}

} // namespace
} // namespace vantorel
