/*
 * Drives the ID and password lookup window against a seeded member database, a fake SMS gateway
 * and, in the timeout tests, a local server that never answers. Each test adds members through the
 * fixture, opens the window, types into controls found by object name and clicks, then checks the
 * label, the recorded messages, the gateway's accepted sends, the stored digest and the note3
 * column. A temporary password is sent at most once per server date, and that date is kept in
 * note3. The concurrency tests time a second window's change to land while the SMS request is
 * still waiting.
 */
#include "members/AccountLookupWindow.h"
#include "memberdb/Credentials.h"
#include "members/MemberWindowFixture.h"
#include "members/PasswordChangeWindow.h"
#include "support/Controls.h"
#include "support/QtPrinters.h"
#include "support/ScriptedServer.h"
#include "support/Typing.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vantorel {
namespace {

using test::control;
using test::typeText;

const QString kSent = QStringLiteral(
    "임시 비밀번호가 전송되었습니다. 비밀번호로 로그인 하십시요. 그리고 비밀번호를 수정하세요.");
const QString kOncePerDay = QStringLiteral("임시 비밀번호는 하루에 한번만 전송 받을 수 있습니다.");
const QString kNoAccount =
    QStringLiteral("ID에 합당한 전화번호나 메일주소가 아닙니다. 확인 후 비밀번호를 수정해 주세요.");

// The window's controls, found by their names.
struct LookupForm {
    // The pointers belong to the window, so a LookupForm is valid only while the window it was
    // built from exists.
    explicit LookupForm(const AccountLookupWindow& w)
        : lookupPhone(control<QLineEdit>(w, "lookupPhoneField"))
        , lookupMail(control<QLineEdit>(w, "lookupMailField"))
        , lookup(control<QPushButton>(w, "lookupButton"))
        , foundId(control<QLabel>(w, "foundIdLabel"))
        , resetId(control<QLineEdit>(w, "resetIdField"))
        , resetPhone(control<QLineEdit>(w, "resetPhoneField"))
        , temporaryPassword(control<QPushButton>(w, "temporaryPasswordButton")) {}

    QLineEdit* lookupPhone;
    QLineEdit* lookupMail;
    QPushButton* lookup;
    QLabel* foundId;
    QLineEdit* resetId;
    QLineEdit* resetPhone;
    QPushButton* temporaryPassword;
};

class AccountLookupWindowTest : public test::MemberWindowTest {
protected:
    // The window shares the fixture's context and database, so changes a test makes to
    // m_context->config before opening it, or while it is open, reach the requests it sends.
    std::unique_ptr<AccountLookupWindow> openWindow() {
        auto w = std::make_unique<AccountLookupWindow>(*m_context, m_db);
        w->show();
        return w;
    }

    // Both fields are cleared first because typing adds to what a field already holds; without
    // this a second request in one test would carry the first one's text. The checks after each
    // call assume the click returns only once the request has ended, while the timers in the
    // waiting tests still fire during it.
    void requestPassword(const AccountLookupWindow& w, const QString& id, const QString& phone) {
        const LookupForm f(w);
        f.resetId->clear();
        f.resetPhone->clear();
        typeText(f.resetId, id);
        typeText(f.resetPhone, phone);
        click(f.temporaryPassword);
    }

    // The date comes from the database server's CURDATE, not this process's clock, formatted
    // YYYY-MM-DD like note3. For example, -1 gives the server's yesterday.
    QString serverDate(int daysFromToday = 0) {
        return m_server
            .sql(QStringLiteral("SELECT DATE_FORMAT(CURDATE() + INTERVAL ? DAY, '%Y-%m-%d')"),
                 {daysFromToday})[0]
            .value(0)
            .toString();
    }

    // Returns the raw QVariant so that a NULL note3 and an empty one stay distinguishable; it
    // indexes row 0, so the member must exist.
    QVariant note3(const QString& userId) {
        return m_server.sql(QStringLiteral("SELECT note3 FROM Customer WHERE user_id = ?"), {userId})[0]
            .value(0);
    }
};

TEST_F(AccountLookupWindowTest, OpensWithItsLayoutAndTabOrder) {
    auto w = openWindow();
    const LookupForm f(*w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ID,Password 찾기"));
    EXPECT_EQ(w->size(), QSize(422, 540));
    EXPECT_EQ(f.lookupPhone->maxLength(), 11);
    EXPECT_EQ(f.lookupMail->maxLength(), 40);
    EXPECT_EQ(f.resetId->maxLength(), 10);
    EXPECT_EQ(f.resetPhone->maxLength(), 11);
    EXPECT_EQ(f.lookupPhone->placeholderText(), QStringLiteral("01012345678"));
    EXPECT_EQ(f.resetPhone->placeholderText(), QStringLiteral("01012345678"));
    EXPECT_EQ(f.foundId->text(), QString());
    // The ID field drops the hyphen and the space, so "a-b 1" becomes "ab1"; the mail field below
    // drops only the space and keeps '@' and '.'.
    typeText(f.resetId, QStringLiteral("a-b 1"));
    EXPECT_EQ(f.resetId->text(), QStringLiteral("ab1"));
    typeText(f.lookupMail, QStringLiteral("a b@c.d"));
    EXPECT_EQ(f.lookupMail->text(), QStringLiteral("ab@c.d"));
    const QList<QWidget*> order{f.lookupPhone, f.lookupMail, f.lookup,
                                f.resetId,     f.resetPhone, f.temporaryPassword};
    // Starts at 1 and checks each neighbouring pair, so six widgets make five tab steps.
    for (qsizetype i = 1; i < order.size(); ++i)
        EXPECT_EQ(test::nextTabStop(order[i - 1]), order[i]) << "after tab stop " << i - 1;
}

TEST_F(AccountLookupWindowTest, TheLookupShowsTheIdInTheLabel) {
    addMember(QStringLiteral("alpha1"), QStringLiteral("pw"), QStringLiteral("01011112222"),
              QStringLiteral("alpha@naver.com"));
    // An account the admin entered without a mail address.
    addMember(QStringLiteral("nomail"), QStringLiteral("pw"), QStringLiteral("01033334444"),
              QStringLiteral(""));
    // The lookup answers only through the label; the checks at the end expect no message box or
    // error for any case, found or not.
    const QString notFound = QStringLiteral("전화번호나 메일주소를 정확히 입력해 주세요.");
    struct Case {
        const char* what;
        QString phone;
        QString mail;
        QString label;
    };
    const Case cases[] = {
        {"phone", QStringLiteral("01011112222"), QString(), QStringLiteral("당신의 ID는 'alpha1'입니다.")},
        {"mail", QString(), QStringLiteral("alpha@naver.com"), QStringLiteral("당신의 ID는 'alpha1'입니다.")},
        {"the other's phone", QStringLiteral("01033334444"), QString(),
         QStringLiteral("당신의 ID는 'nomail'입니다.")},
        {"both empty", QString(), QString(), notFound},
        {"unknown phone", QStringLiteral("01000000000"), QString(), notFound},
        {"mail in another case", QString(), QStringLiteral("ALPHA@naver.com"),
         QStringLiteral("당신의 ID는 'alpha1'입니다.")},
    };
    auto w = openWindow();
    const LookupForm f(*w);
    for (const Case& c : cases) {
        f.lookupPhone->clear();
        f.lookupMail->clear();
        typeText(f.lookupPhone, c.phone);
        typeText(f.lookupMail, c.mail);
        click(f.lookup);
        EXPECT_EQ(f.foundId->text(), c.label) << c.what;
    }
    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_TRUE(m_messages.errors.isEmpty());
}

TEST_F(AccountLookupWindowTest, ATemporaryPasswordIsSentOnceAServerDay) {
    addMember(QStringLiteral("alpha1"), QStringLiteral("old1"), QStringLiteral("01011112222"),
              QStringLiteral("alpha@naver.com"));
    auto w = openWindow();

    // A phone that does not belong to the ID yields kNoAccount and leaves the password as it was.
    requestPassword(*w, QStringLiteral("alpha1"), QStringLiteral("01011119999"));
    EXPECT_EQ(m_messages.shown.last(), kNoAccount);
    EXPECT_EQ(storedPassword(QStringLiteral("alpha1")), passwordDigest(QStringLiteral("old1")));

    requestPassword(*w, QStringLiteral("alpha1"), QStringLiteral("01011112222"));
    EXPECT_EQ(m_messages.shown.last(), kSent);
    ASSERT_EQ(m_gateway.accepted().size(), 1);
    const QString text = m_gateway.accepted()[0][QStringLiteral("text")].toString();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Your password is "))) << text.toStdString();
    // "Your password is " is 17 characters long, so mid(17) leaves just the generated
    // six-character password.
    const QString password = text.mid(17);
    EXPECT_EQ(password.size(), 6);
    EXPECT_EQ(m_gateway.accepted()[0][QStringLiteral("to")].toString(), QStringLiteral("01011112222"));
    EXPECT_EQ(storedPassword(QStringLiteral("alpha1")), passwordDigest(password));
    // A successful send stamps note3 with the server's date; this stamp is what refuses the third
    // request.
    EXPECT_EQ(note3(QStringLiteral("alpha1")).toString(), serverDate());
    EXPECT_EQ(checkCredentials(m_db, QStringLiteral("alpha1"), password).kind, LoginVerdict::Kind::Accepted);

    // A second request on the same server day gets kOncePerDay, sends nothing and keeps the
    // password sent before.
    requestPassword(*w, QStringLiteral("alpha1"), QStringLiteral("01011112222"));
    EXPECT_EQ(m_messages.shown.last(), kOncePerDay);
    EXPECT_EQ(m_gateway.accepted().size(), 1);
    EXPECT_EQ(storedPassword(QStringLiteral("alpha1")), passwordDigest(password));
    EXPECT_TRUE(m_messages.errors.isEmpty()) << m_messages.errors.join(u'\n').toStdString();
}

TEST_F(AccountLookupWindowTest, TheDayIsTheServersDate) {
    // The test server runs a day ahead of this process (tests/CMakeLists.txt), so
    // "yesterday on the server" is today on the PC: a rule reading the PC's date
    // fails here. In one zone with the server it would pass.
    ASSERT_EQ(QDate::currentDate().toString(Qt::ISODate), serverDate(-1))
        << "the test server must run a day ahead of the test";
    struct Case {
        const char* what;
        QVariant note3;
        QString message;
    };
    // Only a note3 equal to the server's today refuses a send; a future date such as tomorrow
    // still sends, so the rule is equality, not "on or after".
    const Case cases[] = {
        {"never requested", QStringLiteral(""), kSent},
        {"NULL", QVariant(QMetaType(QMetaType::QString)), kSent},
        {"yesterday on the server", serverDate(-1), kSent},
        {"tomorrow on the server", serverDate(1), kSent},
        {"today on the server", serverDate(), kOncePerDay},
    };
    auto w = openWindow();
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("user%1").arg(++n);
        // n runs from 1 to 5, giving distinct 11-digit phones, 01012340001 to 01012340005, which
        // fit the field's limit of 11.
        const QString phone = QStringLiteral("0101234000%1").arg(n);
        addMember(id, QStringLiteral("old1"), phone, id + QStringLiteral("@naver.com"), c.note3);
        requestPassword(*w, id, phone);
        EXPECT_EQ(m_messages.shown.last(), c.message) << c.what;
        // After a send, note3 must hold the server's today; after a refusal it must keep the value
        // the case stored.
        EXPECT_EQ(note3(id).toString(), c.message == kSent ? serverDate() : c.note3.toString()) << c.what;
    }
}

TEST_F(AccountLookupWindowTest, AFailedSmsKeepsTheOldPasswordAndTheDay) {
    addMember(QStringLiteral("alpha1"), QStringLiteral("old1"), QStringLiteral("01011112222"),
              QStringLiteral("alpha@naver.com"), serverDate(-1));
    // A bad key makes the gateway reject the send, which exercises the failure path without a
    // timeout.
    m_context->config.sms.apiKey = QStringLiteral("WRONGKEY00000000");
    auto w = openWindow();
    requestPassword(*w, QStringLiteral("alpha1"), QStringLiteral("01011112222"));
    ASSERT_EQ(m_messages.shown.size(), 1);
    // The expected text starts with the failure prefix twice and then the gateway's JSON body,
    // which names InvalidAPIKey.
    EXPECT_TRUE(m_messages.shown[0].startsWith(QStringLiteral("SMS 전송 실패: SMS 전송 실패: {")))
        << m_messages.shown[0].toStdString();
    EXPECT_TRUE(m_messages.shown[0].contains(QStringLiteral("InvalidAPIKey")));
    EXPECT_EQ(storedPassword(QStringLiteral("alpha1")), passwordDigest(QStringLiteral("old1")));
    // note3 keeps yesterday's date, so the day's one allowed send is not used up by a failure.
    EXPECT_EQ(note3(QStringLiteral("alpha1")).toString(), serverDate(-1));
    EXPECT_EQ(checkCredentials(m_db, QStringLiteral("alpha1"), QStringLiteral("old1")).kind,
              LoginVerdict::Kind::Accepted);

    // The same day, with the gateway working again, the member gets one.
    m_context->config.sms = m_gateway.config();
    requestPassword(*w, QStringLiteral("alpha1"), QStringLiteral("01011112222"));
    EXPECT_EQ(m_messages.shown.last(), kSent);
    EXPECT_EQ(m_gateway.accepted().size(), 1);
    EXPECT_EQ(note3(QStringLiteral("alpha1")).toString(), serverDate());
}

TEST_F(AccountLookupWindowTest, WhatOtherWindowsStoreWhileTheSmsWaitsIsKept) {
    addMember(QStringLiteral("alpha1"), QStringLiteral("old1"), QStringLiteral("01011112222"),
              QStringLiteral("alpha@naver.com"));
    addMember(QStringLiteral("beta22"), QStringLiteral("old2"), QStringLiteral("01033334444"),
              QStringLiteral("beta@naver.com"));
    test::ScriptedServer silent;
    // The silent server accepts connections but never replies, so the request runs until
    // timeLimitMs expires.
    m_context->config.sms.url = QStringLiteral("https://127.0.0.1:%1/messages/v4/send").arg(silent.port());
    m_context->config.sms.timeLimitMs = 600;
    auto w = openWindow();
    PasswordChangeWindow other(*m_context, m_db);
    other.show();
    const test::PasswordChangeForm changeForm(other);
    bool changedMeanwhile = false;
    // Fires 200 ms into the 600 ms wait, so beta22's change runs while alpha1's request is still
    // pending. Its success shows that a waiting request does not block other members' rows.
    QTimer::singleShot(200, [&] {
        typeText(changeForm.id, QStringLiteral("beta22"));
        typeText(changeForm.oldPassword, QStringLiteral("old2"));
        typeText(changeForm.newPassword, QStringLiteral("new2"));
        click(changeForm.change);
        changedMeanwhile = m_messages.shown.contains(QStringLiteral("Password updated successfully!"));
    });
    requestPassword(*w, QStringLiteral("alpha1"), QStringLiteral("01011112222"));
    EXPECT_TRUE(changedMeanwhile);
    EXPECT_EQ(m_messages.shown.last(),
              QStringLiteral("SMS 전송 실패: The SMS gateway did not answer within 0.6 s"));
    EXPECT_EQ(storedPassword(QStringLiteral("alpha1")), passwordDigest(QStringLiteral("old1")));
    // Empty after the timeout, so note3 was never stamped for the failed send.
    EXPECT_EQ(note3(QStringLiteral("alpha1")).toString(), QString());
    EXPECT_EQ(storedPassword(QStringLiteral("beta22")), passwordDigest(QStringLiteral("new2")));
}

TEST_F(AccountLookupWindowTest, ChangingTheSameAccountWhileTheSmsWaitsIsRefusedBriefly) {
    addMember(QStringLiteral("alpha1"), QStringLiteral("old1"), QStringLiteral("01011112222"),
              QStringLiteral("alpha@naver.com"));
    test::ScriptedServer silent;
    m_context->config.sms.url = QStringLiteral("https://127.0.0.1:%1/messages/v4/send").arg(silent.port());
    // Well beyond the database's lock wait: the change must be decided while the
    // SMS still waits, with the window thread free again.
    m_context->config.sms.timeLimitMs = 6000;
    auto w = openWindow();
    PasswordChangeWindow other(*m_context, m_db);
    other.show();
    const test::PasswordChangeForm changeForm(other);
    QStringList shownWhileWaiting;
    QTimer::singleShot(200, [&] {
        typeText(changeForm.id, QStringLiteral("alpha1"));
        typeText(changeForm.oldPassword, QStringLiteral("old1"));
        typeText(changeForm.newPassword, QStringLiteral("new1"));
        click(changeForm.change);
        shownWhileWaiting = m_messages.shown;
    });
    requestPassword(*w, QStringLiteral("alpha1"), QStringLiteral("01011112222"));
    ASSERT_EQ(shownWhileWaiting.size(), 1) << shownWhileWaiting.join(u'\n').toStdString();
    // While alpha1's request holds its row, the change on the same account fails with the server's
    // lock wait error.
    EXPECT_TRUE(shownWhileWaiting[0].startsWith(QStringLiteral("Error updating password: Lock wait timeout")))
        << shownWhileWaiting[0].toStdString();
    EXPECT_EQ(m_messages.shown.last(),
              QStringLiteral("SMS 전송 실패: The SMS gateway did not answer within 6 s"));
    EXPECT_EQ(storedPassword(QStringLiteral("alpha1")), passwordDigest(QStringLiteral("old1")));
    EXPECT_EQ(note3(QStringLiteral("alpha1")).toString(), QString());

    // Once the request has given up, the member's change goes through.
    click(changeForm.change);
    EXPECT_EQ(m_messages.shown.last(), QStringLiteral("Password updated successfully!"));
    EXPECT_EQ(storedPassword(QStringLiteral("alpha1")), passwordDigest(QStringLiteral("new1")));
}

TEST_F(AccountLookupWindowTest, ARequestForAnAccountBeingServedFailsAtOnce) {
    addMember(QStringLiteral("alpha1"), QStringLiteral("old1"), QStringLiteral("01011112222"),
              QStringLiteral("alpha@naver.com"));
    // Another request for the account is waiting for its SMS.
    m_server.sql(QStringLiteral("SET autocommit = 0"));
    m_server.sql(QStringLiteral("SELECT note3 FROM Customer WHERE user_id = 'alpha1' FOR UPDATE"));
    auto w = openWindow();
    requestPassword(*w, QStringLiteral("alpha1"), QStringLiteral("01011112222"));
    // Rolling back releases the row lock, and restoring autocommit keeps later fixture statements
    // from running inside an open transaction.
    m_server.sql(QStringLiteral("ROLLBACK"));
    m_server.sql(QStringLiteral("SET autocommit = 1"));
    // A lock timeout is reported as an error, not as a shown message, and it neither sends an SMS
    // nor leaves the window disabled.
    ASSERT_EQ(m_messages.errors.size(), 1);
    EXPECT_TRUE(m_messages.errors[0].startsWith(QStringLiteral("Lock wait timeout exceeded")))
        << m_messages.errors[0].toStdString();
    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(m_gateway.accepted().isEmpty());

    // With the lock gone, the same request succeeds, and kSent is the only message shown in this
    // test.
    requestPassword(*w, QStringLiteral("alpha1"), QStringLiteral("01011112222"));
    EXPECT_EQ(m_messages.shown, QStringList{kSent});
}

} // namespace
} // namespace vantorel
