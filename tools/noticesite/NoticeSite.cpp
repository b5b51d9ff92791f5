#include "NoticeSite.h"
#include "Connection.h"
#include "HttpReply.h"

#include <QFileInfo>
#include <QSslSocket>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

namespace vantorel::noticesite {

namespace {

const QByteArray kNoticePage = R"(<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="utf-8">
<title>모르윅 공지사항</title>
<style>
body { font-family: "NanumGothic", sans-serif; max-width: 40em; margin: 3em auto; line-height: 1.6; }
h1 { color: #1f3a68; }
</style>
</head>
<body>
<h1>공지사항</h1>
<p><strong>서비스 점검 안내</strong></p>
<p>더 안정된 서비스를 위해 이번 주 토요일 02:00부터 06:00까지 서버 점검을 합니다.
점검하는 동안에는 로그인과 자료 받기가 잠시 되지 않습니다.</p>
<p>이용에 불편을 드려 죄송합니다. 늘 모르윅을 이용해 주셔서 감사합니다.</p>
</body>
</html>
)";

struct Reply {
    int status;
    QByteArray type;
    QByteArray body;
};

void send(QTcpSocket* socket, const Reply& reply) {
    socket->write(httpReply(reply.status, reply.type, reply.body));
    // disconnectFromHost closes only after the written reply has gone out, so the answer is not
    // cut short.
    socket->disconnectFromHost();
}

} // namespace

NoticeSite::NoticeSite(QString flagFile, const QSslConfiguration& tls, int idleLimitMs)
    : m_flagFile(std::move(flagFile))
    , m_idleLimitMs(idleLimitMs) {
    m_https.setSslConfiguration(tls);
    // A client that never finishes the TLS handshake is let go as well.
    m_https.setHandshakeTimeout(idleLimitMs);
    connect(&m_http, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(m_http, Scheme::Http); });
    connect(&m_https, &QTcpServer::pendingConnectionAvailable, this,
            [this] { accept(m_https, Scheme::Https); });
}

void NoticeSite::listen(const QHostAddress& address, quint16 httpPort, quint16 httpsPort) {
    if (!m_http.listen(address, httpPort))
        throw std::runtime_error("cannot listen for HTTP: " + m_http.errorString().toStdString());
    if (!m_https.listen(address, httpsPort))
        throw std::runtime_error("cannot listen for HTTPS: " + m_https.errorString().toStdString());
}

void NoticeSite::accept(QTcpServer& server, Scheme scheme) {
    // One signal may stand for several queued connections, so the loop takes every one of them.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        limitIdleTime(socket, m_idleLimitMs);
        // The shared_ptr captured by the lambda keeps each connection's Pending alive for as long
        // as its handler exists.
        auto pending = std::make_shared<Pending>();
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, scheme, pending] { serve(socket, scheme, *pending); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes already buffered before the connect do not raise readyRead again, so serve runs on
        // them here.
        if (socket->bytesAvailable() > 0)
            serve(socket, scheme, *pending);
    }
}

void NoticeSite::serve(QTcpSocket* socket, Scheme scheme, Pending& pending) {
    // The requests this site knows have no body: one is whole once its headers
    // end. The blank line is looked for only in bytes not scanned before.
    if (pending.answered) {
        // Bytes after the answer are read and dropped so they do not pile up while the close
        // finishes.
        socket->readAll();
        return;
    }
    pending.request += socket->readAll();
    const qsizetype end = findHeadEnd(pending.request, pending.scanned);
    if (end < 0) {
        // A head still without its blank line after 16 KiB gets 431 and the connection is closed.
        if (pending.request.size() > 16 * 1024) {
            pending.answered = true;
            send(socket, {431, "text/plain", "too large\n"});
        }
        return;
    }
    pending.answered = true;
    const QByteArray request = std::exchange(pending.request, QByteArray());
    // "GET /community/notice_check.asp?x=1 HTTP/1.1" gives the method GET and the path
    // "/community/notice_check.asp". A missing part becomes an empty array, which leads to 404.
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray method = line.value(0);
    const QByteArray path = line.value(1).split('?').value(0);

    Reply reply{404, "text/plain; charset=utf-8", "not found\n"};
    if (scheme == Scheme::Http && path == "/community/notice_check.asp") {
        // The flag file is looked up on each request, so creating or removing it changes the next
        // answer without a restart.
        const bool pending = QFileInfo::exists(m_flagFile);
        reply = {200, "text/plain; charset=utf-8", pending ? "EXISTS" : "NONE"};
    } else if (scheme == Scheme::Https && path == "/community/notice.asp") {
        reply = {200, "text/html; charset=utf-8", kNoticePage};
    }
    // Only known paths are checked for the method, so a POST to an unknown path still gets 404.
    if (reply.status == 200 && method != "GET")
        reply = {405, "text/plain; charset=utf-8", "GET only\n"};
    // The log says what each check answered.
    const bool check = reply.status == 200 && scheme == Scheme::Http;
    // For example, "http GET /community/notice_check.asp -> 200 NONE"; only HTTP answers of 200
    // add their body.
    std::printf("%s %s %s -> %d%s%s\n", scheme == Scheme::Http ? "http" : "https", method.constData(),
                path.constData(), reply.status, check ? " " : "", check ? reply.body.constData() : "");
    std::fflush(stdout);
    send(socket, reply);
}

} // namespace vantorel::noticesite
