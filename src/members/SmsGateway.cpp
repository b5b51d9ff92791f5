#include "members/SmsGateway.h"

#include "log/Log.h"
#include "log/LogSecrets.h"

#include "common/Error.h"
#include "common/ReplyWait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <memory>

namespace vantorel {

namespace {

// Far above any answer the gateway gives (a few hundred bytes of JSON).
constexpr qint64 kGatewayAnswerBound = 64 * 1024;

// One JSON string, quoted and escaped, through Qt's own writer.
QByteArray jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QSslConfiguration trusting(const QString& caFile) {
    // A file or one of the program's resources (the build embeds the configured one).
    QFile file(caFile);
    const QList<QSslCertificate> authorities = file.open(QIODevice::ReadOnly)
                                                   ? QSslCertificate::fromData(file.readAll(), QSsl::Pem)
                                                   : QList<QSslCertificate>();
    if (authorities.isEmpty())
        throw Error(QStringLiteral("No CA certificate could be read from %1").arg(caFile));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(authorities);
    return tls;
}

} // namespace

QString generateSixDigitCode() {
    // Not a generator seeded from the clock: a temporary password that can be
    // guessed from the time of the request would let anyone sign in with it.
    const QString code = QString::number(100000 + QRandomGenerator::system()->bounded(900000U));
    // A verification code or a temporary password: never in the log.
    registerSecret(code);
    return code;
}

QString smsDate(const QDateTime& now) {
    return now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QString smsSalt() {
    return QString::number(QRandomGenerator::system()->bounded(1000000U));
}

QString hmacSha256Hex(const QByteArray& key, const QByteArray& data) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256).toHex());
}

QString smsSignature(const QString& apiSecret, const QString& date, const QString& salt) {
    return hmacSha256Hex(apiSecret.toUtf8(), (date + salt).toUtf8());
}

QString smsAuthorization(const QString& apiKey, const QString& date, const QString& salt,
                         const QString& signature) {
    return QStringLiteral("HMAC-SHA256 apiKey=%1, date=%2, salt=%3, signature=%4")
        .arg(apiKey, date, salt, signature);
}

QByteArray smsBody(const QString& to, const QString& from, const QString& text) {
    // Written by hand: QJsonObject would sort the members.
    return "{\"message\":{\"to\":" + jsonString(to) + ",\"from\":" + jsonString(from) +
           ",\"text\":" + jsonString(text) + ",\"type\":\"SMS\"}}";
}

void sendSms(const SmsConfig& config, const Clock& clock, const QString& phone, const QString& code,
             const QString& prefix) {
    registerSecret(config.apiKey);
    registerSecret(config.apiSecret);
    registerSecret(code);
    const QString date = smsDate(clock.now());
    const QString salt = smsSalt();
    const QString authorization =
        smsAuthorization(config.apiKey, date, salt, smsSignature(config.apiSecret, date, salt));

    const QUrl url(config.url);
    // The signed header must never travel in the clear.
    if (url.scheme() != QLatin1String("https"))
        throw Error(QStringLiteral("The SMS gateway's address must begin with https://: %1").arg(config.url));
    QNetworkRequest request{url};
    request.setRawHeader("Authorization", authorization.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    // A signed request is sent where it was meant to go, or not at all.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!config.caFile.isEmpty())
        request.setSslConfiguration(trusting(config.caFile));

    // One manager per request: a reused one may skip a certificate check it has
    // already passed once.
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(
        manager.post(request, smsBody(phone, config.sender, prefix + code)));

    QByteArray answer;
    switch (waitForReply(*reply, config.timeLimitMs, kGatewayAnswerBound, answer)) {
    case ReplyWait::Finished:
        break;
    case ReplyWait::TooLong:
        throw Error(
            QStringLiteral("The SMS gateway's answer is longer than %1 KiB").arg(kGatewayAnswerBound / 1024));
    case ReplyWait::TimedOut:
        throw Error(QStringLiteral("The SMS gateway did not answer within %1 s")
                        .arg(QString::number(config.timeLimitMs / 1000.0)));
    case ReplyWait::Cancelled:
        throw Error(QStringLiteral("SMS request cancelled"));
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        qCWarning(lcGateway).noquote() << "SMS not sent:" << reply->errorString();
        throw Error(reply->errorString());
    }
    if (status.toInt() != 200) {
        qCWarning(lcGateway).noquote()
            << "SMS refused with HTTP" << status.toInt() << ":" << QString::fromUtf8(answer.left(512));
        throw Error(QStringLiteral("SMS 전송 실패: ") + QString::fromUtf8(answer));
    }
    qCInfo(lcGateway).noquote() << "SMS accepted by the gateway";
}

} // namespace vantorel
