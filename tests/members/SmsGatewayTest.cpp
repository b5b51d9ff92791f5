/*
 * Tests SMS sending from the signing pieces up to whole requests. The HMAC, the Authorization
 * header, the JSON body, the UTC date, the codes and the salts are each checked against fixed
 * values. sendSms then runs against a local gateway process that logs the messages it accepts,
 * against scripted TLS servers that answer with chosen bytes, and through the command-line tool.
 * Each fixture test gets a fresh gateway and a settable clock, so accepted() counts only that
 * test's messages. Outcomes are compared as strings, either the thrown Error's text or "<sent>",
 * and the accepted() count proves that refused requests delivered nothing.
 */
#include "members/SmsGateway.h"
#include "HttpReply.h"
#include "common/Error.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/ScriptedServer.h"
#include "support/SettableClock.h"
#include "support/SmsGatewayProcess.h"
#include "support/ToolProcess.h"
#include "support/Vectors.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTimeZone>
#include <QUrl>

namespace vantorel {
namespace {

using test::SettableClock;
using test::SmsGatewayProcess;

// sendSms puts this before the gateway's own response body when the gateway refuses a request.
// Transport failures such as TLS errors or refused connections do not carry it, and refusalCode
// relies on that difference.
const QString kPrefix = QStringLiteral("SMS 전송 실패: ");

// The error sendSms throws, or "<sent>".
QString sendOutcome(const SmsConfig& config, const Clock& clock,
                    const QString& phone = QStringLiteral("01012345678"),
                    const QString& code = QStringLiteral("123456")) {
    // Only Error is caught, so any other exception escapes and fails the test. The message text is
    // the given prefix followed by the code, so the defaults send "Your verification code is
    // 123456".
    try {
        sendSms(config, clock, phone, code, QStringLiteral("Your verification code is "));
    } catch (const Error& e) {
        return e.text();
    }
    return QStringLiteral("<sent>");
}

// The errorCode of a refusal the gateway answered with.
QString refusalCode(const QString& error) {
    // A non-refusal comes back marked, so a failed EXPECT_EQ shows the whole error rather than an
    // empty code.
    if (!error.startsWith(kPrefix))
        return QStringLiteral("<not a refusal: %1>").arg(error);
    // A body that is not a JSON object gives an empty object, and so an empty errorCode rather
    // than an exception.
    return QJsonDocument::fromJson(error.mid(kPrefix.size()).toUtf8())
        .object()
        .value(QStringLiteral("errorCode"))
        .toString();
}

// Each row holds the key in hex, the data in hex and the expected MAC in hex, with an optional
// fourth field giving the bits the vector keeps.
TEST(SmsSignature, HmacMatchesTheRfc4231Vectors) {
    const auto rows = test::vectorRows("hmac_sha256_rfc4231.tsv");
    // The row count guards against a missing or short vector file, which would otherwise let the
    // loop pass with nothing checked.
    ASSERT_EQ(rows.size(), 7);
    for (const auto& row : rows) {
        const QString mac = hmacSha256Hex(QByteArray::fromHex(row[0]), QByteArray::fromHex(row[1]));
        // Each hex digit carries 4 bits, so a 128-bit truncation compares the first 32 characters
        // of the full 64-character MAC.
        const int truncateBits = row.size() > 3 ? row[3].trimmed().toInt() : 0;
        EXPECT_EQ(truncateBits ? mac.left(truncateBits / 4) : mac, QString::fromLatin1(row[2]))
            << row[1].constData();
    }
}

TEST(SmsSignature, HeaderAndBodyAreComposedExactly) {
    // The worked example beside the vectors: the vendor's sample date and salt.
    const QString date = QStringLiteral("2019-07-01T00:41:48Z");
    const QString salt = QStringLiteral("jqsba2jxjnrjor");
    // The signature is the lowercase hex HMAC for this secret, date and salt. The header then
    // joins apiKey, date, salt and signature with ", ", and the gateway refuses the header when
    // the space is missing.
    const QString signature = smsSignature(QStringLiteral("TEST_SECRET_NOT_A_REAL_KEY_0001"), date, salt);
    EXPECT_EQ(signature, QStringLiteral("55a2615a5dd21cf762d7182bdab3bc294bdd36cf7fe9976021c4a0cd462c1c71"));
    EXPECT_EQ(smsAuthorization(QStringLiteral("NCSAYU7YDBXYORXC"), date, salt, signature),
              QStringLiteral("HMAC-SHA256 apiKey=NCSAYU7YDBXYORXC, date=2019-07-01T00:41:48Z, "
                             "salt=jqsba2jxjnrjor, "
                             "signature=55a2615a5dd21cf762d7182bdab3bc294bdd36cf7fe9976021c4a0cd462c1c71"));

    // Members in the order to, from, text, type; text escaped, Hangul as UTF-8.
    EXPECT_EQ(smsBody(QStringLiteral("01012345678"), QStringLiteral("0212345678"),
                      QStringLiteral("Say \"hi\"\\ 인증 123456")),
              QByteArray("{\"message\":{\"to\":\"01012345678\",\"from\":\"0212345678\","
                         "\"text\":\"Say \\\"hi\\\"\\\\ ") +
                  QStringLiteral("인증").toUtf8() + QByteArray(" 123456\",\"type\":\"SMS\"}}"));
}

// Each case checks the offset that applies on that date. Seoul is always +9, so 00:10:05 falls
// back into the previous day and 00:00:07 on 1 January falls back into the previous year. Berlin
// is +2 in July, giving 10:00Z, and +1 in December, giving 11:00Z. The UTC case shows that
// milliseconds are cut rather than rounded: 03:04:05.999 gives 03:04:05Z.
TEST(SmsSignature, DateIsUtcWithTheZoneOffsetAtThatMoment) {
    const QTimeZone seoul("Asia/Seoul");
    const QTimeZone berlin("Europe/Berlin");
    // Without these zones in the system's time zone data the cases would compare invalid times, so
    // the test stops here.
    ASSERT_TRUE(seoul.isValid() && berlin.isValid());
    struct Case {
        QDateTime local;
        QString utc;
    };
    const Case cases[] = {
        {QDateTime(QDate(2025, 7, 1), QTime(9, 30), seoul), QStringLiteral("2025-07-01T00:30:00Z")},
        {QDateTime(QDate(2025, 7, 1), QTime(0, 10, 5), seoul), QStringLiteral("2025-06-30T15:10:05Z")},
        {QDateTime(QDate(2025, 1, 1), QTime(0, 0, 7), seoul), QStringLiteral("2024-12-31T15:00:07Z")},
        {QDateTime(QDate(2025, 7, 1), QTime(12, 0), berlin), QStringLiteral("2025-07-01T10:00:00Z")},
        {QDateTime(QDate(2025, 12, 1), QTime(12, 0), berlin), QStringLiteral("2025-12-01T11:00:00Z")},
        {QDateTime(QDate(2025, 7, 1), QTime(3, 4, 5, 999), QTimeZone::utc()),
         QStringLiteral("2025-07-01T03:04:05Z")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(smsDate(c.local), c.utc) << c.local.toString(Qt::ISODate).toStdString();
}

TEST(SmsSignature, CodesAndSaltsKeepTheirForms) {
    // Codes run from 100000 to 999999 with no leading zero. Salts are decimal numbers from 0 to
    // 999999, again without leading zeros.
    static const QRegularExpression code(QStringLiteral("^[1-9][0-9]{5}$"));
    static const QRegularExpression salt(QStringLiteral("^(0|[1-9][0-9]{0,5})$"));
    QSet<QString> codes;
    // Across 900000 possible codes, 2000 uniform draws repeat about 2000²/(2·900000) ≈ 2 times.
    // The limit of 1900 distinct codes therefore leaves a wide margin and still fails a
    // clock-seeded generator, which repeats heavily.
    for (int i = 0; i < 2000; ++i) {
        const QString c = generateSixDigitCode();
        ASSERT_TRUE(code.match(c).hasMatch()) << c.toStdString();
        codes << c;
        const QString s = smsSalt();
        ASSERT_TRUE(salt.match(s).hasMatch()) << s.toStdString();
    }
    // Two calls in the same instant do not give the same code, as a generator
    // seeded from the clock would.
    EXPECT_GT(codes.size(), 1900);
}

// A fresh gateway process per test keeps accepted() and the gateway's memory of used signatures
// separate between tests.
class SmsGateway : public ::testing::Test {
protected:
    SmsGatewayProcess m_gateway;
    // sendSms takes its request date from this clock, so setting it moves the signed date while
    // the gateway keeps judging by real time.
    SettableClock m_clock{QDateTime::currentDateTimeUtc()};
};

TEST_F(SmsGateway, AcceptsTheSignedRequestAndLogsTheMessage) {
    EXPECT_EQ(
        sendOutcome(m_gateway.config(), m_clock, QStringLiteral("01098765432"), QStringLiteral("604213")),
        QStringLiteral("<sent>"));
    // A second message right after signs with a fresh salt: no duplicate signature.
    EXPECT_EQ(sendOutcome(m_gateway.config(), m_clock), QStringLiteral("<sent>"));
    // The gateway returns the accepted message objects in the order they arrived.
    const QList<QJsonObject> accepted = m_gateway.accepted();
    ASSERT_EQ(accepted.size(), 2);
    EXPECT_EQ(accepted[0][QStringLiteral("to")].toString(), QStringLiteral("01098765432"));
    // The config the gateway hands out keeps the build's sender number, which is why it must match
    // Config::fromBuild().
    EXPECT_EQ(accepted[0][QStringLiteral("from")].toString(), Config::fromBuild().sms.sender);
    EXPECT_EQ(accepted[0][QStringLiteral("text")].toString(),
              QStringLiteral("Your verification code is 604213"));
}

TEST_F(SmsGateway, RefusalsCarryTheGatewaysBodyAfterThePrefix) {
    struct Case {
        const char* what;
        SmsConfig config;
        QDateTime now;
        QString code;
    };
    const SmsConfig good = m_gateway.config();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SmsConfig wrongKey = good;
    wrongKey.apiKey = QStringLiteral("WRONGKEY00000000");
    SmsConfig wrongSecret = good;
    // The first character of the secret is swapped for a different letter, so the secret differs
    // by exactly one character whatever it began with.
    wrongSecret.apiSecret[0] = wrongSecret.apiSecret[0] == u'A' ? u'B' : u'A';
    SmsConfig wrongSender = good;
    wrongSender.sender = QStringLiteral("0299999999");
    // A clock 16 minutes off either way is refused and one 14 minutes slow is accepted, so the
    // gateway's allowed skew lies between 14 and 16 minutes.
    const Case cases[] = {
        {"wrong API key", wrongKey, now, QStringLiteral("InvalidAPIKey")},
        {"wrong secret", wrongSecret, now, QStringLiteral("SignatureDoesNotMatch")},
        {"clock 16 minutes fast", good, now.addSecs(16 * 60), QStringLiteral("RequestTimeTooSkewed")},
        {"clock 16 minutes slow", good, now.addSecs(-16 * 60), QStringLiteral("RequestTimeTooSkewed")},
        {"clock 14 minutes slow", good, now.addSecs(-14 * 60), QString()},
        {"unregistered sender", wrongSender, now, QStringLiteral("InvalidSenderNumber")},
    };
    for (const Case& c : cases) {
        m_clock.set(c.now);
        const QString outcome = sendOutcome(c.config, m_clock);
        if (c.code.isEmpty())
            EXPECT_EQ(outcome, QStringLiteral("<sent>")) << c.what;
        else
            EXPECT_EQ(refusalCode(outcome), c.code) << c.what << ": " << outcome.toStdString();
    }
    // Only the "14 minutes slow" case gets through, so every refusal left nothing in the gateway's
    // log.
    EXPECT_EQ(m_gateway.accepted().size(), 1);
}

TEST_F(SmsGateway, TransportFailuresKeepTheTransportsOwnText) {
    SmsConfig untrusted = m_gateway.config();
    untrusted.caFile.clear(); // the system's CAs do not know the stand-in
    // With no CA file the TLS handshake fails before any HTTP is spoken. The error is therefore
    // the TLS layer's text and carries no refusal prefix.
    const QString handshake = sendOutcome(untrusted, m_clock);
    EXPECT_FALSE(handshake.startsWith(kPrefix)) << handshake.toStdString();
    EXPECT_TRUE(handshake.contains(QStringLiteral("SSL"), Qt::CaseInsensitive)) << handshake.toStdString();

    SmsConfig nobody = m_gateway.config();
    // The server is bound and then closed to get a local port that nothing listens on, so the
    // connection is refused at once rather than timing out.
    test::ScriptedServer closed;
    const quint16 freePort = closed.port();
    closed.close();
    nobody.url = QStringLiteral("https://127.0.0.1:%1/messages/v4/send").arg(freePort);
    // This is the transport's refusal text, compared exactly, with no prefix added.
    EXPECT_EQ(sendOutcome(nobody, m_clock), QStringLiteral("연결이 거부됨"));
    EXPECT_TRUE(m_gateway.accepted().isEmpty());
}

TEST_F(SmsGateway, OnlyHttpsIsSpoken) {
    test::ScriptedServer listener;
    const QString hostAndPath = QStringLiteral("127.0.0.1:%1/messages/v4/send").arg(listener.port());
    for (const QString& scheme :
         {QStringLiteral("http://"), QStringLiteral("ftp://"), QStringLiteral("ws://")}) {
        SmsConfig config = m_gateway.config();
        config.url = scheme + hostAndPath;
        // The URL is checked before anything is sent, and the error repeats the configured URL
        // after the colon.
        EXPECT_EQ(sendOutcome(config, m_clock),
                  QStringLiteral("The SMS gateway's address must begin with https://: ") + config.url);
    }
    // The 100 ms spin gives any connection attempt time to reach the listener, so a zero count
    // shows that no attempt was made.
    test::spin(100);
    EXPECT_EQ(listener.connections(), 0);
}

// An HTTPS server with the stand-in's certificate that answers each request with
// the bytes the test gives, then closes.
class TlsAnswerServer {
public:
    // The server reuses the gateway's certificate and key, so a config that trusts the gateway's
    // CA file also trusts this server.
    TlsAnswerServer(const SmsGatewayProcess& gateway, QByteArray answer)
        : m_answer(std::move(answer)) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QFile cert(gateway.certificateFile());
        QFile key(gateway.keyFile());
        // Both files must open, because without them the server would listen with no certificate
        // and every case would fail in the handshake instead.
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the stand-in's certificate");
        tls.setLocalCertificate(QSslCertificate(cert.readAll()));
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        m_server.setSslConfiguration(tls);
        // Port 0 lets the system pick a free port, and url() reads it back.
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("cannot listen");
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request is drained and ignored. The "answered" property ensures that a
                    // request arriving in several readyRead chunks still gets only one answer.
                    socket->readAll();
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write(m_answer);
                    // Closing after the write is what ends an answer that gives no length.
                    socket->disconnectFromHost();
                });
                // Sockets delete themselves once disconnected, so a server that lives through one
                // case does not keep them.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url() const {
        return QStringLiteral("https://127.0.0.1:%1/messages/v4/send").arg(m_server.serverPort());
    }

private:
    QSslServer m_server;
    QByteArray m_answer;
};

TEST_F(SmsGateway, AnAnswerPastItsBoundIsAFailedRequest) {
    // The limit is 65536 bytes of answer body. A body of exactly 65536 bytes is accepted, 65537 is
    // refused whatever the status, and a short refusal still reaches the caller as the prefix plus
    // the body.
    const qsizetype bound = 64 * 1024;
    const QByteArray tooLong = QStringLiteral("The SMS gateway's answer is longer than 64 KiB").toUtf8();
    // Without a length the answer ends when the connection does.
    const auto unannounced = [](int status, const QByteArray& body) {
        return QByteArray("HTTP/1.1 ") + QByteArray::number(status) + " X\r\nConnection: close\r\n\r\n" +
               body;
    };
    struct Case {
        const char* what;
        QByteArray answer;
        // Only the start is compared, since the too-long message and a refusal body may be
        // followed by more text.
        QByteArray outcome; // starts with
    };
    const Case cases[] = {
        {"a success at the bound", httpReply(200, "application/json", QByteArray(bound, 'x')), "<sent>"},
        {"a success past the bound", httpReply(200, "application/json", QByteArray(bound + 1, 'x')), tooLong},
        {"a refusal past the bound", httpReply(400, "application/json", QByteArray(bound + 1, 'x')), tooLong},
        {"a refusal within it", httpReply(400, "application/json", "{\"errorCode\":\"X\"}"),
         kPrefix.toUtf8() + "{\"errorCode\""},
        {"unannounced, past the bound", unannounced(200, QByteArray(8 * 1024 * 1024, 'x')), tooLong},
        {"unannounced refusal past the bound", unannounced(400, QByteArray(bound + 1, 'x')), tooLong},
    };
    for (const Case& c : cases) {
        // Each case gets its own server, built with that case's answer bytes.
        TlsAnswerServer server(m_gateway, c.answer);
        SmsConfig config = m_gateway.config();
        config.url = server.url();
        const QString outcome = sendOutcome(config, m_clock);
        EXPECT_TRUE(outcome.toUtf8().startsWith(c.outcome))
            << c.what << ": " << outcome.left(200).toStdString();
    }
}

TEST(SmsTrust, TheBuildsCaCertificateTravelsInsideTheProgram) {
    const QString caFile = Config::fromBuild().sms.caFile;
    if (caFile.isEmpty())
        GTEST_SKIP() << "this build trusts the system's CAs";
    // A path beginning with ":/" names a Qt resource, which places the CA certificate inside the
    // executable rather than in a file beside it.
    EXPECT_TRUE(caFile.startsWith(QStringLiteral(":/"))) << caFile.toStdString();
    QFile resource(caFile);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    // fromData gives an empty list when the resource holds no PEM certificate, so this checks that
    // the content parses and not only that it exists.
    EXPECT_FALSE(QSslCertificate::fromData(resource.readAll(), QSsl::Pem).isEmpty());
}

TEST_F(SmsGateway, ASilentGatewayIsGivenUpOnAfterTheTimeLimit) {
    // Takes the connection and never says a word, not even a TLS hello.
    test::ScriptedServer silent;
    SmsConfig config = m_gateway.config();
    config.url = QStringLiteral("https://127.0.0.1:%1/messages/v4/send").arg(silent.port());
    // A limit of 400 ms appears in the error as "0.4 s".
    config.timeLimitMs = 400;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(sendOutcome(config, m_clock), QStringLiteral("The SMS gateway did not answer within 0.4 s"));
    // The 5 s bound is loose enough for slow machines but still shows that the request gave up
    // instead of waiting indefinitely.
    EXPECT_LT(elapsed.elapsed(), 5000);
    // At least one connection shows that the time limit ran out while connected, not during a
    // connection failure.
    EXPECT_GE(silent.connections(), 1);
}

// One request written by hand, to see what the stand-in lets through.
struct RawAnswer {
    // A status of 0 means no HTTP status was received.
    int status = 0;
    // The error code is empty when the body is not a JSON object or has no errorCode.
    QString errorCode;
};

// The request is built by hand, without sendSms, so that malformed headers, bodies, methods and
// paths can be sent to the gateway.
RawAnswer post(const SmsGatewayProcess& gateway, const QByteArray& method, const QString& path,
               const QByteArray& authorization, const QByteArray& body) {
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(gateway.port()).arg(path)));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Only the gateway's own certificate is trusted for this request.
    tls.setCaCertificates(QSslCertificate::fromPath(gateway.certificateFile()));
    request.setSslConfiguration(tls);
    request.setRawHeader("Content-Type", "application/json");
    // An empty authorization leaves the header out altogether, which is what the "no header" case
    // needs.
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    QNetworkAccessManager manager;
    // sendCustomRequest takes the method as bytes, so the same call serves both POST and GET.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    test::waitUntil([&] { return reply->isFinished(); }, 10000);
    RawAnswer answer;
    // The status attribute converts to 0 when the reply carried no HTTP status.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.errorCode =
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("errorCode")).toString();
    return answer;
}

TEST_F(SmsGateway, ChecksWhatTheRealServiceChecks) {
    const SmsConfig config = Config::fromBuild().sms;
    // One date is shared by every case, so reusing salt "7" reproduces the exact earlier
    // signature. Every other case has its own salt so it is not refused as a duplicate.
    const QString now = smsDate(QDateTime::currentDateTime());
    const auto header = [&](const QString& salt, const QString& secret = QString()) {
        return smsAuthorization(config.apiKey, now, salt,
                                smsSignature(secret.isEmpty() ? config.apiSecret : secret, now, salt))
            .toUtf8();
    };
    const QByteArray body = smsBody(QStringLiteral("01012345678"), config.sender, QStringLiteral("hi"));
    const QString path = QStringLiteral("/messages/v4/send");
    struct Case {
        const char* what;
        QByteArray method;
        QString path;
        QByteArray authorization;
        QByteArray body;
        int status;
        QString errorCode;
    };
    // Order matters here. "same signature again" must come after "one-digit salt", because the
    // gateway remembers the signatures it has seen.
    const Case cases[] = {
        {"one-digit salt", "POST", path, header(QStringLiteral("7")), body, 200, QString()},
        {"six-digit salt", "POST", path, header(QStringLiteral("402139")), body, 200, QString()},
        {"same signature again", "POST", path, header(QStringLiteral("7")), body, 403,
         QStringLiteral("DuplicatedSignature")},
        {"other path", "POST", QStringLiteral("/messages/v4/send-many"), header(QStringLiteral("11")), body,
         404, QStringLiteral("NotFound")},
        {"GET", "GET", path, header(QStringLiteral("12")), QByteArray(), 405,
         QStringLiteral("MethodNotAllowed")},
        {"no header", "POST", path, QByteArray(), body, 403, QStringLiteral("InvalidAuthorizationHeader")},
        {"pairs without spaces", "POST", path, header(QStringLiteral("13")).replace(", ", ","), body, 403,
         QStringLiteral("InvalidAuthorizationHeader")},
        {"other method", "POST", path, header(QStringLiteral("14")).replace("HMAC-SHA256", "HMAC-MD5"), body,
         403, QStringLiteral("InvalidAuthorizationHeader")},
        {"salt with a dash", "POST", path, header(QStringLiteral("1-5")), body, 403,
         QStringLiteral("InvalidSalt")},
        {"message as an array", "POST", path, header(QStringLiteral("17")),
         "{\"message\":[{\"to\":\"01012345678\",\"from\":\"" + config.sender.toUtf8() +
             "\",\"text\":\"hi\"}]}",
         400, QStringLiteral("ValidationError")},
        {"no text", "POST", path, header(QStringLiteral("18")),
         "{\"message\":{\"to\":\"01012345678\",\"from\":\"" + config.sender.toUtf8() + "\"}}", 400,
         QStringLiteral("ValidationError")},
        {"not JSON", "POST", path, header(QStringLiteral("19")), "to=01012345678", 400,
         QStringLiteral("ValidationError")},
    };
    for (const Case& c : cases) {
        const RawAnswer answer = post(m_gateway, c.method, c.path, c.authorization, c.body);
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_EQ(answer.errorCode, c.errorCode) << c.what;
    }
    // Only the one-digit and six-digit salt cases deliver a message.
    EXPECT_EQ(m_gateway.accepted().size(), 2);
}

TEST_F(SmsGateway, TheCliSendsAsTheWindowsDo) {
    const QStringList target{QStringLiteral("--endpoint"), m_gateway.url(), QStringLiteral("--ca-file"),
                             m_gateway.certificateFile()};
    // The arguments after the options are the phone, the prefix and the code. The message text is
    // the prefix followed by the code.
    auto run = test::runTool(QStringLiteral("vantorel-cli"),
                             QStringList{QStringLiteral("sms"), QStringLiteral("--json")} + target +
                                 QStringList{QStringLiteral("01055554444"),
                                             QStringLiteral("Your password is "), QStringLiteral("918273")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // With --json, a success prints exactly one object line.
    EXPECT_EQ(run.out, QByteArray("{\"ok\":true}\n"));
    ASSERT_EQ(m_gateway.accepted().size(), 1);
    EXPECT_EQ(m_gateway.accepted()[0][QStringLiteral("text")].toString(),
              QStringLiteral("Your password is 918273"));
    EXPECT_EQ(m_gateway.accepted()[0][QStringLiteral("to")].toString(), QStringLiteral("01055554444"));

    // Refused: the error as the window shows it after its own prefix.
    run =
        test::runTool(QStringLiteral("vantorel-cli"),
                      QStringList{QStringLiteral("sms"), QStringLiteral("--json")} + target +
                          QStringList{QStringLiteral("010-5555"), QStringLiteral("x"), QStringLiteral("1")});
    // The gateway refuses the malformed phone number. The CLI exits with 1 and prints the error
    // with the same prefix sendSms uses, so refusalCode can read it.
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject refused = QJsonDocument::fromJson(run.out).object();
    // The default of true makes a missing "ok" member fail the check as well.
    EXPECT_FALSE(refused[QStringLiteral("ok")].toBool(true));
    EXPECT_EQ(refusalCode(refused[QStringLiteral("error")].toString()), QStringLiteral("ValidationError"))
        << run.out.toStdString();

    // Without --ca-file the build's certificate is trusted, which this stand-in does not use.
    run = test::runTool(QStringLiteral("vantorel-cli"),
                        {QStringLiteral("sms"), QStringLiteral("--endpoint"), m_gateway.url(),
                         QStringLiteral("01055554444"), QStringLiteral("x"), QStringLiteral("1")});
    // Without --ca-file the tool trusts only the build's CA, so the TLS handshake with this
    // gateway fails and nothing new is accepted.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(m_gateway.accepted().size(), 1);
}

TEST_F(SmsGateway, TheCliReadsOptionsOnlyBeforeItsValues) {
    const QStringList target{QStringLiteral("--endpoint"), m_gateway.url(), QStringLiteral("--ca-file"),
                             m_gateway.certificateFile()};
    // Values that look like options are sent as they stand.
    const QStringList sent[] = {
        target + QStringList{QStringLiteral("--"), QStringLiteral("01055554444"), QStringLiteral("--json "),
                             QStringLiteral("1")},
        target + QStringList{QStringLiteral("01055554444"), QStringLiteral("--code "), QStringLiteral("2")},
    };
    for (const QStringList& args : sent) {
        const auto run =
            test::runTool(QStringLiteral("vantorel-cli"), QStringList{QStringLiteral("sms")} + args);
        EXPECT_EQ(run.exitCode, 0) << args.join(u' ').toStdString() << ": " << run.err.toStdString();
    }
    ASSERT_EQ(m_gateway.accepted().size(), 2);
    EXPECT_EQ(m_gateway.accepted()[0][QStringLiteral("text")].toString(), QStringLiteral("--json 1"));
    EXPECT_EQ(m_gateway.accepted()[1][QStringLiteral("text")].toString(), QStringLiteral("--code 2"));

    struct Case {
        const char* what;
        QStringList args;
        QString says;
    };
    const QStringList values{QStringLiteral("01055554444"), QStringLiteral("x"), QStringLiteral("1")};
    // This is the gateway's own port under plain http, so only the scheme can be the reason for
    // the refusal.
    const QString plain =
        QStringLiteral("http://127.0.0.1:%1/messages/v4/send").arg(QUrl(m_gateway.url()).port());
    const Case cases[] = {
        {"no values", target, QStringLiteral("PHONE PREFIX CODE")},
        {"two values", target + values.mid(0, 2), QStringLiteral("PHONE PREFIX CODE")},
        {"an unknown option", QStringList{QStringLiteral("--sender")} + values, QStringLiteral("--sender")},
        {"an option without its value", {QStringLiteral("--endpoint")}, QStringLiteral("--endpoint")},
        {"an endpoint in the clear", QStringList{QStringLiteral("--endpoint"), plain} + values,
         QStringLiteral("https://")},
    };
    for (const Case& c : cases) {
        const auto run =
            test::runTool(QStringLiteral("vantorel-cli"), QStringList{QStringLiteral("sms")} + c.args);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(c.says)) << c.what << ": " << run.err.toStdString();
    }
    // None of the failing invocations reached the gateway.
    EXPECT_EQ(m_gateway.accepted().size(), 2);
}

} // namespace
} // namespace vantorel
