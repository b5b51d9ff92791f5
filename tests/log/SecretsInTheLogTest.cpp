/*
 * Checks the member services end to end against the real database and gateway: the fixture adds a
 * LogWriter on the program's log folder and turns every vantorel category on at debug. The test
 * signs up, signs in, changes a password and asks for a temporary password by SMS, collecting each
 * secret used: passwords, the codes in the gateway's messages, the service's database password and
 * the gateway key and secret. It then reads the day's log file, the recent lines and the unpacked
 * diagnostics bundle, and checks that none holds a secret raw, percent-encoded or as its
 * passwordDigest.
 */
#include "app/LoginWindow.h"
#include "common/Diagnostics.h"
#include "log/LogHandler.h"
#include "log/LogWriter.h"
#include "memberdb/Credentials.h"
#include "members/AccountLookupWindow.h"
#include "members/MemberWindowFixture.h"
#include "support/LoginForm.h"
#include "support/Menus.h"
#include "support/RecordingUrlOpener.h"
#include "support/Typing.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QUrl>

namespace vantorel {
namespace {

using test::chooseMenuItem;
using test::control;
using test::retypeText;
using test::signIn;
using test::typeText;

// Empty bytes on an unopenable file leave the presence assertions below to fail.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The member services against the real database and gateway, every category
// at debug level: afterwards no secret used is anywhere in the log's file, the
// lines kept for a crash report or the diagnostics bundle.
class SecretsInTheLogTest : public test::MemberWindowTest {
protected:
    // The base SetUp comes first because the writer's folder comes from m_context; the filter rule
    // lets debug lines through so they are checked too.
    void SetUp() override {
        MemberWindowTest::SetUp();
        m_writer = std::make_unique<LogWriter>(logFolder(m_context->folder));
        installLogHandler({m_writer.get(), false});
        QLoggingCategory::setFilterRules(QStringLiteral("vantorel.*.debug=true"));
    }
    // The handler is removed before the base fixture tears down, while m_writer still exists.
    void TearDown() override {
        QLoggingCategory::setFilterRules({});
        removeLogHandler();
        MemberWindowTest::TearDown();
    }

    // Owned by the fixture so the writer outlives the installed handler, which was given only its
    // raw pointer.
    std::unique_ptr<LogWriter> m_writer;
};

TEST_F(SecretsInTheLogTest, NoSecretReachesTheLogTheCrashReportOrTheBundle) {
    QStringList secrets;
    const QString start = QStringLiteral("St4rt9");
    const QString wrong = QStringLiteral("Wr0ng7");
    const QString changed = QStringLiteral("Chg3d8");
    secrets << start << wrong << changed;
    // An existing member whose first password, start, is the first secret collected.
    addMember(QStringLiteral("keeper1"), start, QStringLiteral("01033334444"), QStringLiteral("k@naver.com"));

    test::RecordingUrlOpener urlOpener;
    LoginWindow login(*m_context, urlOpener);
    login.show();

    // A sign-up from the login window's menu, its phone verified with the code
    // the gateway passed on.
    {
        chooseMenuItem(login, "signUpAction");
        // The newest service window; a null cast fails the assertion instead of crashing.
        auto* w = dynamic_cast<SignUpWindow*>(login.serviceWindows().back().get());
        ASSERT_NE(w, nullptr);
        const test::SignUpForm f(*w);
        fillSignUpForm(*w, QStringLiteral("01055556666"));
        // The sign-up password is taken from the form once fillSignUpForm has filled it.
        secrets << f.password->text();
        click(f.sendCode);
        typeText(f.code, lastCodeSent());
        click(f.verifyCode);
        click(f.signUp);
        EXPECT_EQ(m_messages.shown.last(), QStringLiteral("가입이 완료되었습니다.!!~~"))
            << m_messages.shown.join(u'\n').toStdString();
    }

    // Sign-in, wrong and right.
    m_messages.shown.clear();
    // A wrong password first, so the rejected path's lines are checked as well.
    signIn(login, QStringLiteral("keeper1"), wrong);
    EXPECT_EQ(login.mainWindow(), nullptr);
    EXPECT_EQ(m_messages.shown,
              QStringList{QStringLiteral("로그인 실패: 아이디 또는 비밀번호가 올바르지 않습니다.")});
    signIn(login, QStringLiteral("keeper1"), start);
    ASSERT_NE(login.mainWindow(), nullptr) << m_messages.shown.join(u'\n').toStdString();

    // The password change, wrong and right.
    {
        PasswordChangeWindow w(*m_context, m_db);
        w.show();
        const test::PasswordChangeForm f(w);
        // The wrong old password, then the right one; both paths log, and both texts are secrets.
        for (const QString& old : {wrong, start}) {
            retypeText(f.id, QStringLiteral("keeper1"));
            retypeText(f.oldPassword, old);
            retypeText(f.newPassword, changed);
            click(f.change);
        }
    }
    // Checked against the database, so the change is known to have taken effect.
    EXPECT_EQ(checkCredentials(m_db, QStringLiteral("keeper1"), changed).kind, LoginVerdict::Kind::Accepted)
        << m_messages.shown.join(u'\n').toStdString();

    // A temporary password by SMS; with the sign-up's code, the two messages
    // the gateway passed on.
    {
        AccountLookupWindow w(*m_context, m_db);
        w.show();
        retypeText(control<QLineEdit>(w, "resetIdField"), QStringLiteral("keeper1"));
        retypeText(control<QLineEdit>(w, "resetPhoneField"), QStringLiteral("01033334444"));
        click(control<QPushButton>(w, "temporaryPasswordButton"));
    }
    // Two accepted messages, the sign-up code and the temporary password; the last space-separated
    // word of each text is taken as the secret.
    ASSERT_EQ(m_gateway.accepted().size(), 2);
    for (const QJsonObject& message : m_gateway.accepted())
        secrets << message[QStringLiteral("text")].toString().section(u' ', -1);
    // The service's own credentials.
    for (const QString& line : m_server.appSettings()) {
        // Each settings line is base64; in the one starting with "Password=", the value starts
        // after those 9 characters.
        const QString setting = QString::fromUtf8(QByteArray::fromBase64(line.toLatin1()));
        if (setting.startsWith(QStringLiteral("Password=")))
            secrets << setting.mid(9);
    }
    secrets << m_gateway.config().apiKey << m_gateway.config().apiSecret;

    m_writer->flush();
    const QByteArray log =
        fileBytes(QDir(logFolder(m_context->folder)).filePath(LogWriter::fileName(QDate::currentDate())));
    // These presence checks prove the log was written, so the absence checks below mean something.
    ASSERT_TRUE(log.contains("vantorel.gateway: SMS accepted by the gateway")) << log.toStdString();
    ASSERT_TRUE(log.contains("vantorel.memberdb:")) << log.toStdString();

    const QString recentPath = m_folder.filePath(QStringLiteral("recent"));
    {
        QFile recentFile(recentPath);
        ASSERT_TRUE(recentFile.open(QIODevice::WriteOnly));
        writeRecentLogLines(recentFile.handle());
    }
    const QString bundle = m_folder.filePath(QStringLiteral("bundle.tar.gz"));
    // tar with xzO writes every member of the bundle to stdout, one after another, so one search
    // covers them all.
    writeDiagnostics(m_context->folder, QString(), bundle);
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("xzOf"), bundle});
    ASSERT_TRUE(tar.waitForFinished());
    const QByteArray unpacked = tar.readAllStandardOutput();
    ASSERT_TRUE(unpacked.contains("vantorel.gateway: SMS accepted by the gateway"));

    for (const auto& [what, bytes] : {std::pair{"log", log}, std::pair{"recent lines", fileBytes(recentPath)},
                                      std::pair{"bundle", unpacked}}) {
        for (const QString& secret : std::as_const(secrets)) {
            // An empty secret would be found in any bytes and fail every check.
            ASSERT_FALSE(secret.isEmpty());
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << what << " holds " << secret.toStdString();
            EXPECT_FALSE(bytes.contains(QUrl::toPercentEncoding(secret)))
                << what << " holds " << secret.toStdString();
            // The digest, as Latin-1 text, must not appear either.
            EXPECT_FALSE(bytes.contains(passwordDigest(secret).toLatin1()))
                << what << " holds the digest of " << secret.toStdString();
        }
    }
}

} // namespace
} // namespace vantorel
