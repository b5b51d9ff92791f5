#include "log/Diagnostics.h"
#include "log/LogHandler.h"
#include "log/LogWriter.h"
#include "memberdb/Credentials.h"
#include "members/AccountLookupWindow.h"
#include "members/MemberWindowFixture.h"
#include "members/SmsGateway.h"
#include "support/Typing.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace vantorel {
namespace {

using test::control;
using test::retypeText;
using test::typeText;

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The member services against the real database and gateway, every category
// at debug level: afterwards no secret used is anywhere in the log's file, the
// lines kept for a crash report or the diagnostics bundle.
class SecretsInTheLogTest : public test::MemberWindowTest {
protected:
    void SetUp() override {
        MemberWindowTest::SetUp();
        m_writer = std::make_unique<LogWriter>(logFolder(m_context->folder));
        installLogHandler({m_writer.get(), false});
        QLoggingCategory::setFilterRules(QStringLiteral("vantorel.*.debug=true"));
    }
    void TearDown() override {
        QLoggingCategory::setFilterRules({});
        removeLogHandler();
        MemberWindowTest::TearDown();
    }

    std::unique_ptr<LogWriter> m_writer;
};

TEST_F(SecretsInTheLogTest, NoSecretReachesTheLogTheCrashReportOrTheBundle) {
    QStringList secrets;
    const QString start = QStringLiteral("St4rt9");
    const QString wrong = QStringLiteral("Wr0ng7");
    const QString changed = QStringLiteral("Chg3d8");
    secrets << start << wrong << changed;
    addMember(QStringLiteral("keeper1"), start, QStringLiteral("01033334444"), QStringLiteral("k@naver.com"));

    // Sign-in, wrong and right, as the login window asks.
    EXPECT_NE(checkCredentials(m_db, QStringLiteral("keeper1"), wrong).kind, LoginVerdict::Kind::Accepted);
    EXPECT_EQ(checkCredentials(m_db, QStringLiteral("keeper1"), start).kind, LoginVerdict::Kind::Accepted);

    // The password change, wrong and right.
    {
        PasswordChangeWindow w(*m_context, m_db);
        w.show();
        const test::PasswordChangeForm f(w);
        for (const QString& old : {wrong, start}) {
            retypeText(f.id, QStringLiteral("keeper1"));
            retypeText(f.oldPassword, old);
            retypeText(f.newPassword, changed);
            click(f.change);
        }
    }
    EXPECT_EQ(checkCredentials(m_db, QStringLiteral("keeper1"), changed).kind, LoginVerdict::Kind::Accepted)
        << m_messages.shown.join(u'\n').toStdString();

    // A temporary password by SMS.
    {
        AccountLookupWindow w(*m_context, m_db);
        w.show();
        retypeText(control<QLineEdit>(w, "resetIdField"), QStringLiteral("keeper1"));
        retypeText(control<QLineEdit>(w, "resetPhoneField"), QStringLiteral("01033334444"));
        click(control<QPushButton>(w, "temporaryPasswordButton"));
    }
    // A verification code, sent as the sign-up window sends it.
    sendSms(m_gateway.config(), m_clock, QStringLiteral("01055556666"), generateSixDigitCode(),
            QStringLiteral("Your verification code is "));
    ASSERT_EQ(m_gateway.accepted().size(), 2);
    for (const QJsonObject& message : m_gateway.accepted())
        secrets << message[QStringLiteral("text")].toString().section(u' ', -1);
    // The service's own credentials.
    for (const QString& line : m_server.appSettings()) {
        const QString setting = QString::fromUtf8(QByteArray::fromBase64(line.toLatin1()));
        if (setting.startsWith(QStringLiteral("Password=")))
            secrets << setting.mid(9);
    }
    secrets << m_gateway.config().apiKey << m_gateway.config().apiSecret;

    m_writer->flush();
    const QByteArray log =
        fileBytes(QDir(logFolder(m_context->folder)).filePath(LogWriter::fileName(QDate::currentDate())));
    ASSERT_TRUE(log.contains("vantorel.gateway: SMS accepted by the gateway")) << log.toStdString();
    ASSERT_TRUE(log.contains("vantorel.memberdb:")) << log.toStdString();

    const QString recentPath = m_folder.filePath(QStringLiteral("recent"));
    const int fd = ::open(QFile::encodeName(recentPath).constData(), O_WRONLY | O_CREAT, 0600);
    writeRecentLogLines(fd);
    ::close(fd);
    const QString bundle = m_folder.filePath(QStringLiteral("bundle.tar.gz"));
    writeDiagnostics(m_context->folder, QString(), bundle);
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("xzOf"), bundle});
    ASSERT_TRUE(tar.waitForFinished());
    const QByteArray unpacked = tar.readAllStandardOutput();
    ASSERT_TRUE(unpacked.contains("vantorel.gateway: SMS accepted by the gateway"));

    for (const auto& [what, bytes] : {std::pair{"log", log}, std::pair{"recent lines", fileBytes(recentPath)},
                                      std::pair{"bundle", unpacked}}) {
        for (const QString& secret : std::as_const(secrets)) {
            ASSERT_FALSE(secret.isEmpty());
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << what << " holds " << secret.toStdString();
            EXPECT_FALSE(bytes.contains(QUrl::toPercentEncoding(secret)))
                << what << " holds " << secret.toStdString();
            EXPECT_FALSE(bytes.contains(passwordDigest(secret).toLatin1()))
                << what << " holds the digest of " << secret.toStdString();
        }
    }
}

} // namespace
} // namespace vantorel
