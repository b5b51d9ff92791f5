/*
 * Serves an HTTPS endpoint that takes one JSON message on POST /messages/v4/send, checks an
 * HMAC-SHA256 Authorization header, and appends each accepted message to a log file. serve gathers
 * a connection's bytes until the head is complete, and parseHead turns that head into an
 * HttpRequest. Once Content-Length bytes of body are in, answer checks the path, method, header
 * form, salt, key, signature, date window and replays, and accept checks the message fields and
 * writes the log line. Each connection carries one request and is closed after its answer.
 * m_signatures is shared by all connections and holds the signatures seen within the last 900
 * seconds.
 */
#include "GatewayServer.h"
#include "Connection.h"
#include "HttpReply.h"

#include <QFile>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <cstdio>
#include <memory>
#include <optional>

namespace vantorel::smsgateway {

namespace {

// 900 seconds is both how far a request's date may lie from the server's clock and how long a
// signature is remembered.
constexpr qint64 kWindowSecs = 15 * 60;
// A head that is not complete within 64 KiB is answered with 431, and a Content-Length above 1 MiB
// with 413.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

// Error bodies are compact JSON, e.g. {"errorCode":"NotFound","errorMessage":"No such resource:
// /x"}.
HttpAnswer error(int status, const char* code, const QString& message) {
    const QJsonObject body{{QStringLiteral("errorCode"), QString::fromLatin1(code)},
                           {QStringLiteral("errorMessage"), message}};
    return {status, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// The id is the prefix, then "4V", then 15 characters drawn from the 36 digits and capital
// letters, 18 characters in all; randomId('M') always starts with "M4V".
QString randomId(char prefix) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString id = QString(QLatin1Char(prefix)) + QStringLiteral("4V");
    for (int i = 0; i < 15; ++i)
        id += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    return id;
}

QByteArray response(const HttpAnswer& answer) {
    return httpReply(answer.status, "application/json; charset=utf-8", answer.body);
}

} // namespace

// Lines are split on '\n' and trimmed, so heads with CR LF and with bare LF both parse. The
// request line must split into exactly three parts on single spaces, so a doubled space gives four
// parts and is refused. Blank lines are skipped. A line with no colon, or one that starts with a
// colon, makes the whole head malformed. A repeated header name keeps its last value, because
// insert replaces the earlier one.
std::optional<HttpRequest> parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return std::nullopt;
    HttpRequest request;
    request.method = requestLine[0];
    request.path = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (line.isEmpty())
            continue;
        if (colon <= 0)
            return std::nullopt;
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return request;
}

GatewayServer::GatewayServer(GatewayOptions options)
    : m_options(std::move(options)) {
    // QSslServer queues a socket only after its TLS handshake, so the cast always meets a
    // QSslSocket. The loop serves every socket waiting at once.
    connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection())
            serve(static_cast<QSslSocket*>(socket));
    });
}

bool GatewayServer::useCertificate(const QString& certFile, const QString& keyFile) {
    // fromPath reads every certificate in the file, so a leaf followed by intermediates is
    // presented as a chain. The key must be an RSA key.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
    QFile keyPem(keyFile);
    if (chain.isEmpty()) {
        m_error = QStringLiteral("no certificate in %1").arg(certFile);
        return false;
    }
    if (!keyPem.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1: %2").arg(keyFile, keyPem.errorString());
        return false;
    }
    const QSslKey key(&keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) {
        m_error = QStringLiteral("no RSA private key in %1").arg(keyFile);
        return false;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    setSslConfiguration(tls);
    return true;
}

void GatewayServer::serve(QSslSocket* socket) {
    // The socket deletes itself once it is closed, whether by the peer or by finish.
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    limitIdleTime(socket, m_options.idleLimitMs);
    // Each connection gathers one request, answers it and closes. The head is
    // looked for only in bytes not scanned before, and parsed once.
    struct Pending {
        QByteArray buffer;
        qsizetype scanned = 0;
        qsizetype bodyStart = -1;
        qsizetype length = 0;
        std::optional<HttpRequest> request;
        bool answered = false;
    };
    // Pending is shared by the lambdas, so it lives as long as the socket's connections hold them.
    auto pending = std::make_shared<Pending>();
    // disconnectFromHost closes only after the written answer has gone out. Clearing the buffer
    // frees the request bytes at once.
    const auto finish = [socket, pending](const HttpAnswer& answer) {
        pending->answered = true;
        pending->buffer.clear();
        socket->write(response(answer));
        socket->disconnectFromHost();
    };
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, pending, finish] {
        // Bytes that arrive after the answer are read and dropped, so they do not pile up in the
        // socket.
        if (pending->answered) {
            socket->readAll();
            return;
        }
        pending->buffer += socket->readAll();
        if (!pending->request) {
            const qsizetype end = findHeadEnd(pending->buffer, pending->scanned);
            if (end < 0) {
                // The size limit applies only while the head is still incomplete. Once the head is
                // found, only the Content-Length limit bounds the body.
                if (pending->buffer.size() > kMaxHeaderBytes)
                    finish(error(431, "HeaderTooLarge", QStringLiteral("Header too large")));
                return;
            }
            pending->request = parseHead(pending->buffer.left(end));
            if (!pending->request)
                return finish(error(400, "BadRequest", QStringLiteral("Malformed HTTP request")));
            bool lengthOk = true;
            // A missing Content-Length means no body. Text that is not a number, a negative value,
            // or a value over 1 MiB all get 413.
            pending->length = pending->request->headers.value("content-length", "0").toLongLong(&lengthOk);
            if (!lengthOk || pending->length < 0 || pending->length > kMaxBodyBytes)
                return finish(error(413, "BodyTooLarge", QStringLiteral("Invalid Content-Length")));
            // The body is taken to begin four bytes past the index findHeadEnd returns, the length
            // of CR LF CR LF. With end 120 and Content-Length 30, the request is answered once the
            // buffer holds at least 154 bytes, and any bytes past that are ignored.
            pending->bodyStart = end + 4;
        }
        if (pending->buffer.size() < pending->bodyStart + pending->length)
            return;
        pending->request->body = pending->buffer.mid(pending->bodyStart, pending->length);
        // The clock is read when the body is complete, not when the connection opened.
        const HttpAnswer answered = answer(*pending->request, QDateTime::currentDateTimeUtc());
        // Refusals are echoed to stderr with their JSON body; accepted messages appear only in the
        // log file.
        if (answered.status != 200) {
            std::fprintf(stderr, "refused %d %s\n", answered.status, answered.body.constData());
            std::fflush(stderr);
        }
        finish(answered);
    });
}

// The checks run in a fixed order and the first failure answers. Because the path comes before the
// method, a GET on another path gets 404 and a GET on this path gets 405.
HttpAnswer GatewayServer::answer(const HttpRequest& request, const QDateTime& now) {
    if (request.path != "/messages/v4/send")
        return error(404, "NotFound", QStringLiteral("No such resource: ") + QString::fromUtf8(request.path));
    if (request.method != "POST")
        return error(405, "MethodNotAllowed", QStringLiteral("Only POST is allowed here"));

    // HMAC-SHA256 apiKey=…, date=…, salt=…, signature=… (key names in any case).
    static const QRegularExpression form(
        QStringLiteral(
            "^HMAC-SHA256 apiKey=([^,\\s]+), date=([^,\\s]+), salt=([^,\\s]+), signature=([^,\\s]+)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString header = QString::fromUtf8(request.headers.value("authorization"));
    const QRegularExpressionMatch fields = form.match(header);
    // The pattern ignores case but startsWith does not, so "HMAC-SHA256" must be in upper case
    // while the key names may be in any case. Values may not hold commas or white space, and
    // exactly one space must follow each comma.
    if (!header.startsWith(QLatin1String("HMAC-SHA256 ")) || !fields.hasMatch())
        return error(403, "InvalidAuthorizationHeader",
                     QStringLiteral("Authorization must read HMAC-SHA256 apiKey=, date=, salt=, signature="));
    const QString apiKey = fields.captured(1);
    const QString date = fields.captured(2);
    const QString salt = fields.captured(3);
    const QString signature = fields.captured(4);
    // The service documents 12 to 64 characters; shorter salts are taken here.
    static const QRegularExpression saltForm(QStringLiteral("^[0-9A-Za-z]{1,64}$"));
    if (!saltForm.match(salt).hasMatch())
        return error(403, "InvalidSalt", QStringLiteral("The salt must be 1 to 64 letters or digits"));
    if (apiKey != m_options.apiKey)
        return error(403, "InvalidAPIKey", QStringLiteral("Invalid API Key"));
    // The expected value is the lowercase hex of HMAC-SHA256 over the date followed by the salt,
    // keyed with the API secret, 64 characters long. The comparison is exact, so a signature in
    // upper-case hex is refused.
    const QString expected = QString::fromLatin1(
        QMessageAuthenticationCode::hash((date + salt).toUtf8(), m_options.apiSecret.toUtf8(),
                                         QCryptographicHash::Sha256)
            .toHex());
    if (signature != expected)
        return error(403, "SignatureDoesNotMatch", QStringLiteral("Signature does not match"));
    // Qt's ISO parser also accepts a date with no zone. The pattern therefore demands Z or an
    // offset such as +09:00 or +0900 at the end.
    static const QRegularExpression zoned(QStringLiteral("(Z|[+-][0-9]{2}:?[0-9]{2})$"));
    const QDateTime sent = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!sent.isValid() || !zoned.match(date).hasMatch())
        return error(403, "InvalidDate", QStringLiteral("The date must be ISO 8601 with a time zone"));
    // Both directions count: a date 901 seconds ahead of or behind now is refused, and one 900
    // seconds away passes.
    if (qAbs(sent.secsTo(now)) > kWindowSecs)
        return error(403, "RequestTimeTooSkewed",
                     QStringLiteral("The date is more than 15 minutes away from the server's time"));
    // Entries past the window are dropped on every request that gets this far, so the table holds
    // only signatures seen in the last 900 seconds of server time.
    for (auto it = m_signatures.begin(); it != m_signatures.end();) {
        if (it.value().secsTo(now) > kWindowSecs)
            it = m_signatures.erase(it);
        else
            ++it;
    }
    if (m_signatures.contains(signature))
        return error(403, "DuplicatedSignature",
                     QStringLiteral("The same signature was used within 15 minutes"));
    // The signature is recorded before the content type and body are checked. A request refused
    // for its body still uses up its signature, and sending it again within 900 s gets
    // DuplicatedSignature.
    m_signatures.insert(signature, now);

    if (!request.headers.value("content-type").startsWith("application/json"))
        return error(400, "InvalidContentType", QStringLiteral("Content-Type must be application/json"));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    // Text that does not parse gives a null document, which is not an object, so bad JSON and a
    // top-level array get the same answer.
    if (!doc.isObject())
        return error(400, "ValidationError", QStringLiteral("The body is not a JSON object"));
    const QJsonValue message = doc.object().value(QStringLiteral("message"));
    if (!message.isObject())
        return error(400, "ValidationError", QStringLiteral("\"message\" must be one object"));
    return accept(message.toObject(), now);
}

HttpAnswer GatewayServer::accept(const QJsonObject& message, const QDateTime& now) {
    static const QRegularExpression number(QStringLiteral("^[0-9]{8,15}$"));
    // Each of to, from and text must be a non-empty JSON string. A number given for to is refused
    // here, before the digit pattern is tried.
    for (const char* field : {"to", "from", "text"}) {
        const QJsonValue value = message.value(QLatin1String(field));
        if (!value.isString() || value.toString().isEmpty())
            return error(400, "ValidationError",
                         QStringLiteral("\"%1\" must be a text").arg(QLatin1String(field)));
    }
    const QString to = message.value(QStringLiteral("to")).toString();
    const QString from = message.value(QStringLiteral("from")).toString();
    const QString text = message.value(QStringLiteral("text")).toString();
    // type falls back to SMS when it is absent or not a string, so only an explicit other string
    // is refused.
    const QString type = message.value(QStringLiteral("type")).toString(QStringLiteral("SMS"));
    // to must be 8 to 15 ASCII digits, e.g. 01012345678; a leading + or hyphens are refused.
    if (!number.match(to).hasMatch())
        return error(400, "ValidationError", QStringLiteral("\"to\" must be a phone number, digits only"));
    if (type != QLatin1String("SMS"))
        return error(400, "ValidationError", QStringLiteral("Only the SMS type is offered here"));
    // The length counts UTF-16 units, so 2000 Hangul syllables pass and 2001 do not.
    if (text.size() > 2000)
        return error(400, "ValidationError", QStringLiteral("The text is too long"));
    if (from != m_options.sender)
        return error(400, "InvalidSenderNumber", QStringLiteral("The sender number is not registered"));

    const QJsonObject logged{{QStringLiteral("at"), now.toString(Qt::ISODate)},
                             {QStringLiteral("to"), to},
                             {QStringLiteral("from"), from},
                             {QStringLiteral("text"), text}};
    // The file is opened for each accepted message and closed when log goes out of scope, so the
    // line is written before the 200 answer goes out. If it cannot be written, the client gets 500
    // instead.
    QFile log(m_options.logFile);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append) ||
        log.write(QJsonDocument(logged).toJson(QJsonDocument::Compact) + '\n') < 0)
        return error(500, "InternalError", QStringLiteral("The message could not be stored"));

    // The answer echoes to, from and type, with a fresh random group id and message id for each
    // acceptance.
    const QJsonObject accepted{
        {QStringLiteral("groupId"), randomId('G')},
        {QStringLiteral("messageId"), randomId('M')},
        {QStringLiteral("accountId"), QStringLiteral("00000000000000")},
        {QStringLiteral("statusMessage"), QStringLiteral("정상 접수(이통사로 접수 예정)")},
        {QStringLiteral("statusCode"), QStringLiteral("2000")},
        {QStringLiteral("to"), to},
        {QStringLiteral("from"), from},
        {QStringLiteral("type"), type},
        {QStringLiteral("country"), QStringLiteral("82")},
    };
    return {200, QJsonDocument(accepted).toJson(QJsonDocument::Compact)};
}

} // namespace vantorel::smsgateway
