/*
 * Exercises SignUpWindow on the shared member fixture with a fixed device key, so every code
 * request comes from kDevice. The tests check the layout, the input filters and the tab order, the
 * order in which the code request's checks report, and the ID availability check. They also follow
 * the full path through the login window's menu: fill the form, send a code through the gateway,
 * verify it and sign up, leaving a Customer row with the digested password. Other tests cover a
 * registered phone handing off to the account lookup, a failed SMS that still records the request,
 * the window ignoring clicks while the gateway is silent, a second window refused by the
 * per-device limit, and a duplicate ID caught by the database.
 */
#include "members/SignUpWindow.h"
#include "app/LoginWindow.h"
#include "memberdb/Credentials.h"
#include "members/AccountLookupWindow.h"
#include "members/MemberWindowFixture.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/Menus.h"
#include "support/QtPrinters.h"
#include "support/RecordingUrlOpener.h"
#include "support/ScriptedServer.h"
#include "support/Typing.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace vantorel {
namespace {

using test::chooseMenuItem;
using test::commitText;
using test::control;
using test::pressKey;
using test::typeText;

// Shown once the gateway has accepted a message; tests compare against it to confirm that a code
// went out.
const QString kSent =
    QStringLiteral("인증코드가 전송 되었습니다. 확인후 인증코드를 입력하여 인증확인을 완료 하세요.");
// The same value FixedDeviceKey returns, the device every window in these tests claims to be.
const QString kDevice = QStringLiteral("02:00:00:AA:BB:CC");

// Presses Backspace one key at a time, so removal goes through the same key handling as typing.
void erase(QLineEdit* edit, int count) {
    for (int i = 0; i < count; ++i)
        pressKey(edit, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
}

class SignUpWindowTest : public test::MemberWindowTest {
protected:
    // Built with m_deviceKey and shown before it is returned; the caller owns the window.
    std::unique_ptr<SignUpWindow> openWindow() {
        auto w = std::make_unique<SignUpWindow>(*m_context, m_db, m_deviceKey);
        w->show();
        return w;
    }

    // Counts AuthLog rows; a granted code request leaves one row per device.
    int authLogRows() { return int(m_server.sql(QStringLiteral("SELECT 1 FROM AuthLog")).size()); }

    test::FixedDeviceKey m_deviceKey;
};

TEST_F(SignUpWindowTest, OpensWithItsLayoutFiltersAndTabOrder) {
    auto w = openWindow();
    const test::SignUpForm f(*w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("회원가입"));
    EXPECT_EQ(w->size(), QSize(475, 752));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w->idChecked());
    EXPECT_FALSE(w->phoneVerified());

    // The maximum length of each field, which caps what typing can put in it.
    const std::pair<QLineEdit*, int> lengths[] = {{f.name, 10}, {f.id, 10},    {f.password, 6},
                                                  {f.mail, 40}, {f.phone, 11}, {f.code, 6}};
    for (const auto& [edit, length] : lengths)
        EXPECT_EQ(edit->maxLength(), length);
    EXPECT_EQ(f.password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(f.code->placeholderText(), QStringLiteral("123456"));
    EXPECT_TRUE(f.phone->placeholderText().startsWith(QStringLiteral("010")));
    // The phone placeholder is an eleven-digit number starting with 010, the same length as the
    // field's limit.
    EXPECT_EQ(f.phone->placeholderText().size(), 11);
    EXPECT_EQ(f.mailDomain->count(), 4);
    EXPECT_EQ(f.mailDomain->currentText(), QStringLiteral("기타"));
    for (QPlainTextEdit* text : {f.terms, f.privacy, f.commerce}) {
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_GT(text->toPlainText().size(), 200);
    }
    // All three pairs start on disagree, so the member must agree to each one.
    for (QRadioButton* disagree : {f.termsDisagree, f.privacyDisagree, f.commerceDisagree})
        EXPECT_TRUE(disagree->isChecked()) << disagree->text().toStdString();
    // The pairs are independent of each other.
    click(f.termsAgree);
    EXPECT_TRUE(f.termsAgree->isChecked());
    // Agreeing to the terms leaves the privacy pair on disagree.
    EXPECT_TRUE(f.privacyDisagree->isChecked());

    // The name takes Latin letters and Hangul syllables only.
    typeText(f.name, QStringLiteral("Kim 1"));
    // The lone jamo between the two syllables is dropped, as were the space and digit typed before
    // it, leaving Kim홍길.
    commitText(f.name, QStringLiteral("홍ㄱ길"));
    EXPECT_EQ(f.name->text(), QStringLiteral("Kim홍길"));
    typeText(f.id, QStringLiteral("ab_c-9Z"));
    // The underscore and hyphen are removed; letters of both cases and digits stay.
    EXPECT_EQ(f.id->text(), QStringLiteral("abc9Z"));
    typeText(f.phone, QStringLiteral("010-12 34"));
    // Only digits reach the phone field.
    EXPECT_EQ(f.phone->text(), QStringLiteral("0101234"));
    typeText(f.mail, QStringLiteral("a b@c"));
    commitText(f.mail, QStringLiteral("한"));
    // The space and the Hangul are dropped from the mail field, while @ stays.
    EXPECT_EQ(f.mail->text(), QStringLiteral("ab@c"));

    // The order the form reads in: the ID's check beside the ID, the
    // agreements before the phone and the sign-up button that needs them.
    const char* const order[] = {"nameField",
                                 "idField",
                                 "checkIdButton",
                                 "passwordField",
                                 "mailField",
                                 "mailDomainBox",
                                 "termsText",
                                 "termsAgreeButton",
                                 "termsDisagreeButton",
                                 "privacyText",
                                 "privacyAgreeButton",
                                 "privacyDisagreeButton",
                                 "commerceText",
                                 "commerceAgreeButton",
                                 "commerceDisagreeButton",
                                 "phoneField",
                                 "sendCodeButton",
                                 "codeField",
                                 "verifyCodeButton",
                                 "signUpButton"};
    // Starts at 1 and compares each control's next tab stop with the name listed after it, so 19
    // pairs cover the 20 controls.
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_EQ(test::nextTabStop(control<QWidget>(*w, order[i - 1])), control<QWidget>(*w, order[i]))
            << "after " << order[i - 1];
}

TEST_F(SignUpWindowTest, TheCodeRequestChecksRunInOrder) {
    // This member's phone is the one the last step types, which reaches the registered-phone
    // refusal.
    addMember(QStringLiteral("taken1"), QStringLiteral("pw"), QStringLiteral("01099990000"),
              QStringLiteral("t@naver.com"));
    // A request from this device a minute ago.
    m_server.sql(
        QStringLiteral("INSERT INTO AuthLog (IPAddress, PhoneNumber, LastAuthTime) VALUES (?, ?, ?)"),
        {kDevice, QStringLiteral("01000000001"),
         m_clock.now().addSecs(-60).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    auto w = openWindow();
    const test::SignUpForm f(*w);
    // Records the signal that hands the member on to the ID lookup; only the last step should emit
    // it.
    QSignalSpy lookup(w.get(), &SignUpWindow::lookupRequested);

    // Each step builds on the form left by the steps before it, then presses the send-code button
    // and expects exactly one message and the focus the step names.
    struct Step {
        const char* what;
        std::function<void()> act;
        QString message;
        QWidget* focus; // null: where it was
    };
    const Step steps[] = {
        {"empty form", [] {}, QStringLiteral("이름을 입력 하셔야 합니다.~~"), f.name},
        // Too short and not checked: the length is what the member hears first.
        {"ID of four, not checked",
         [&] {
             commitText(f.name, QStringLiteral("홍길동"));
             // memb has four characters, one short of the five the ID needs.
             typeText(f.id, QStringLiteral("memb"));
         },
         QStringLiteral("아이디는 5자리 이상을 입력하셔야 합니다."), f.id},
        {"ID not yet checked", [&] { typeText(f.id, QStringLiteral("er01")); },
         QStringLiteral("아이디 가능 여부를 확인 하셔야 합니다."), f.id},
        {"ID of four, checked available",
         [&] {
             // Back to four characters and then checked: a passed availability check does not let
             // a short ID past the length rule.
             erase(f.id, 4);
             click(f.checkId);
         },
         QStringLiteral("아이디는 5자리 이상을 입력하셔야 합니다."), f.id},
        {"password of three",
         [&] {
             // Restores member01, which still counts as checked from the previous step.
             typeText(f.id, QStringLiteral("er01"));
             typeText(f.password, QStringLiteral("123"));
         },
         QStringLiteral("비밀번호는 4자리 이상을 입력하셔야 합니다."), f.password},
        {"no mail address", [&] { typeText(f.password, QStringLiteral("4")); },
         QStringLiteral("E-Mail 주소는 정확해야 합니다. 정확히 입력해 주세요."), f.mail},
        {"a full address and a domain",
         [&] {
             // A full address plus a chosen domain gives two @ signs, and the mail check refuses
             // that.
             typeText(f.mail, QStringLiteral("me@x.org"));
             QTest::keyClick(f.mailDomain, Qt::Key_Down);
         },
         QStringLiteral("E-Mail 주소는 정확해야 합니다. 정확히 입력해 주세요."), f.mail},
        {"two agreements of three",
         [&] {
             erase(f.mail, 6);
             click(f.termsAgree);
             click(f.privacyAgree);
         },
         QStringLiteral("각 항에 동의를 하셔야 인증이 가능합니다."), nullptr},
        {"no phone", [&] { click(f.commerceAgree); }, QStringLiteral("정확한 전화번호를 입력해 주세요."),
         f.phone},
        {"ten digits", [&] { typeText(f.phone, QStringLiteral("0101234567")); },
         QStringLiteral("정확한 전화번호를 입력해 주세요."), f.phone},
        {"a request a minute ago", [&] { typeText(f.phone, QStringLiteral("8")); },
         QStringLiteral("인증 요청은 5분에 한 번만 가능합니다."), nullptr},
        {"a registered phone",
         [&] {
             // Clears the eleven digits of 01012345678. The device's recent request is still in
             // AuthLog, so this step shows the registered-phone message only because that check
             // runs before the five-minute limit.
             erase(f.phone, 11);
             typeText(f.phone, QStringLiteral("01099990000"));
         },
         QStringLiteral("이 전화번호는 이미 등록되어 있습니다. 회원 아이디 찾기로 이동해 주세요."), nullptr},
    };
    for (const Step& step : steps) {
        step.act();
        m_messages.shown.clear();
        click(f.sendCode);
        EXPECT_EQ(m_messages.shown, QStringList{step.message}) << step.what;
        // A null focus is read as the send-code button, which the click had focused.
        EXPECT_EQ(w->focusWidget(), step.focus ? step.focus : f.sendCode) << step.what;
    }
    // The field still holds only me; the domain comes from the box, not from the field.
    EXPECT_EQ(f.mail->text(), QStringLiteral("me"));
    EXPECT_EQ(w->requestingDevice(), kDevice);
    EXPECT_TRUE(m_messages.errors.isEmpty()) << m_messages.errors.join(u'\n').toStdString();
    // Nothing was sent or recorded, nothing locked; the registered phone sends
    // the member on to the ID lookup.
    EXPECT_TRUE(m_gateway.accepted().isEmpty());
    // Still only the row inserted at the start, so no refused request wrote to AuthLog.
    EXPECT_EQ(authLogRows(), 1);
    EXPECT_FALSE(f.name->isReadOnly());
    EXPECT_EQ(lookup.size(), 1);
    // Handing the member to the lookup also hid the sign-up window.
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SignUpWindowTest, TheAvailabilityCheckFollowsTheDatabasesComparison) {
    addMember(QStringLiteral("Member01"), QStringLiteral("pw"), QStringLiteral("01099990000"),
              QStringLiteral("t@naver.com"));
    auto w = openWindow();
    const test::SignUpForm f(*w);
    // member01 differs from the stored Member01 only in case, yet the check reports it taken,
    // following the database's comparison.
    typeText(f.id, QStringLiteral("member01"));
    click(f.checkId);
    EXPECT_EQ(m_messages.shown,
              QStringList{QStringLiteral("같은 아이디가 존재 합니다. 다른아이디를 넣으세요.")});
    EXPECT_FALSE(w->idChecked());
    // Appending x makes member01x, which is free.
    typeText(f.id, QStringLiteral("x"));
    click(f.checkId);
    EXPECT_EQ(m_messages.shown.last(), QStringLiteral("가입이 가능합니다.!"));
    EXPECT_TRUE(w->idChecked());
    // The flag stays once set, whatever the ID becomes.
    erase(f.id, 1);
    click(f.checkId);
    EXPECT_TRUE(w->idChecked());
}

TEST_F(SignUpWindowTest, AVerifiedPhoneSignsTheMemberUpThroughTheLoginWindow) {
    test::RecordingUrlOpener urlOpener;
    LoginWindow login(*m_context, urlOpener);
    login.show();
    chooseMenuItem(login, "signUpAction");
    // The sign-up menu action opens the window as the last entry in the login window's service
    // windows.
    auto* w = dynamic_cast<SignUpWindow*>(login.serviceWindows().back().get());
    ASSERT_NE(w, nullptr);
    const test::SignUpForm f(*w);
    // The login window is hidden here so the test can watch it come back after the sign-up.
    login.hide();
    fillSignUpForm(*w, QStringLiteral("01012345678"));

    // Sign-up is refused until the phone is verified.
    click(f.signUp);
    EXPECT_EQ(m_messages.shown.last(),
              QStringLiteral("인증을 하신후 가입이 가능합니다. 전화번호 인증을 해주세요."));

    click(f.sendCode);
    EXPECT_EQ(m_messages.shown.last(), kSent);
    ASSERT_EQ(m_gateway.accepted().size(), 1);
    EXPECT_EQ(m_gateway.accepted()[0][QStringLiteral("to")].toString(), QStringLiteral("01012345678"));
    // The text ends with the window's code, which lastCodeSent reads back.
    EXPECT_EQ(m_gateway.accepted()[0][QStringLiteral("text")].toString(),
              QStringLiteral("Your verification code is ") + w->sentCode());
    EXPECT_EQ(w->focusWidget(), f.code);
    // The five data fields are locked; the choices are not.
    for (QLineEdit* locked : {f.phone, f.name, f.id, f.password, f.mail})
        EXPECT_TRUE(locked->isReadOnly());
    // Typing into a locked field leaves it unchanged.
    typeText(f.id, QStringLiteral("zz"));
    EXPECT_EQ(f.id->text(), QStringLiteral("member01"));
    const auto logged = m_server.sql(QStringLiteral("SELECT IPAddress, PhoneNumber FROM AuthLog"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].value(QStringLiteral("IPAddress")).toString(), w->requestingDevice());
    EXPECT_EQ(logged[0].value(QStringLiteral("PhoneNumber")).toString(), QStringLiteral("01012345678"));

    const QString code = lastCodeSent();
    click(f.verifyCode);
    EXPECT_EQ(m_messages.shown.last(), QStringLiteral("인증 코드를 입력하세요."));
    // Sends a code one above the real one, with 999999 wrapping to 100000, so the wrong code keeps
    // six digits and still differs.
    typeText(f.code, QString::number(code.toInt() == 999999 ? 100000 : code.toInt() + 1));
    click(f.verifyCode);
    EXPECT_EQ(m_messages.shown.last(), QStringLiteral("인증 코드가 일치하지 않습니다."));
    EXPECT_FALSE(w->phoneVerified());
    // Six Backspaces clear the wrong code before the real one is typed.
    erase(f.code, 6);
    typeText(f.code, code);
    click(f.verifyCode);
    EXPECT_EQ(m_messages.shown.last(), QStringLiteral("인증 성공! 가입 가능합니다. "));
    EXPECT_TRUE(w->phoneVerified());

    // Withdrawing an agreement now does not stop the sign-up.
    click(f.privacyDisagree);
    click(f.signUp);
    EXPECT_EQ(m_messages.shown.last(), QStringLiteral("가입이 완료되었습니다.!!~~"));
    EXPECT_TRUE(m_messages.errors.isEmpty()) << m_messages.errors.join(u'\n').toStdString();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(login.isVisible());

    const auto rows = m_server.sql(
        QStringLiteral("SELECT name, user_id, password, phone, status, note2, note3, note4 FROM Customer"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("name")).toString(), QStringLiteral("홍길동"));
    EXPECT_EQ(rows[0].value(QStringLiteral("user_id")).toString(), QStringLiteral("member01"));
    // Stored as a digest, the same one addMember computes.
    EXPECT_EQ(rows[0].value(QStringLiteral("password")).toString(), passwordDigest(QStringLiteral("pw1234")));
    EXPECT_EQ(rows[0].value(QStringLiteral("phone")).toString(), QStringLiteral("01012345678"));
    EXPECT_EQ(rows[0].value(QStringLiteral("status")).toString(), QStringLiteral("Active"));
    // The mail joined with the domain chosen by fillSignUpForm's Down key press.
    EXPECT_EQ(rows[0].value(QStringLiteral("note2")).toString(), QStringLiteral("member@naver.com"));
    EXPECT_EQ(rows[0].value(QStringLiteral("note3")).toString(), QString());
    // note3 is an empty string, not NULL.
    EXPECT_FALSE(rows[0].value(QStringLiteral("note3")).isNull());
    EXPECT_EQ(rows[0].value(QStringLiteral("note4")).toString(), QString());
    EXPECT_EQ(checkCredentials(m_db, QStringLiteral("member01"), QStringLiteral("pw1234")).kind,
              LoginVerdict::Kind::Accepted);
}

TEST_F(SignUpWindowTest, ARegisteredPhoneOpensTheIdLookup) {
    addMember(QStringLiteral("taken1"), QStringLiteral("pw"), QStringLiteral("01099990000"),
              QStringLiteral("t@naver.com"));
    test::RecordingUrlOpener urlOpener;
    LoginWindow login(*m_context, urlOpener);
    login.show();
    chooseMenuItem(login, "signUpAction");
    auto* w = dynamic_cast<SignUpWindow*>(login.serviceWindows().back().get());
    ASSERT_NE(w, nullptr);
    const test::SignUpForm f(*w);
    // The registered phone refuses the request before any code is sent.
    fillSignUpForm(*w, QStringLiteral("01099990000"));
    click(f.sendCode);
    EXPECT_EQ(m_messages.shown,
              QStringList{
                  QStringLiteral("이 전화번호는 이미 등록되어 있습니다. 회원 아이디 찾기로 이동해 주세요.")});
    EXPECT_FALSE(w->isVisible());
    // The lookup window joins the sign-up window in the login window's list, making two.
    ASSERT_EQ(login.serviceWindows().size(), 2u);
    auto* lookup = dynamic_cast<AccountLookupWindow*>(login.serviceWindows().back().get());
    ASSERT_NE(lookup, nullptr);
    EXPECT_TRUE(lookup->isVisible());
}

TEST_F(SignUpWindowTest, AFailedSmsStillLocksAndRecordsTheRequest) {
    // Changes the secret's first character to A, or to B if it already is A, so the gateway
    // rejects the request's signature.
    m_context->config.sms.apiSecret[0] = m_context->config.sms.apiSecret[0] == u'A' ? u'B' : u'A';
    auto w = openWindow();
    const test::SignUpForm f(*w);
    fillSignUpForm(*w, QStringLiteral("01012345678"));
    click(f.sendCode);
    ASSERT_EQ(m_messages.shown.size(), 1);
    // The window's prefix, then the error's own, then the gateway's body.
    EXPECT_TRUE(m_messages.shown[0].startsWith(QStringLiteral("SMS 전송 실패: SMS 전송 실패: {")))
        << m_messages.shown[0].toStdString();
    EXPECT_TRUE(m_messages.shown[0].contains(QStringLiteral("SignatureDoesNotMatch")));
    // The form stays locked and AuthLog holds the request, although no message was delivered.
    EXPECT_TRUE(f.phone->isReadOnly());
    EXPECT_EQ(authLogRows(), 1);
    // A code was generated even though sending failed.
    EXPECT_EQ(w->sentCode().size(), 6);

    // A retry within five minutes is refused, even for another number; after
    // five minutes it goes ahead.
    m_clock.set(m_clock.now().addSecs(299));
    click(f.sendCode);
    EXPECT_EQ(m_messages.shown.last(), QStringLiteral("인증 요청은 5분에 한 번만 가능합니다."));
    // Restores the gateway's configuration before the retry that the limit allows.
    m_context->config.sms = m_gateway.config();
    // Now 300 seconds after the first request, which is exactly the limit.
    m_clock.set(m_clock.now().addSecs(1));
    click(f.sendCode);
    EXPECT_EQ(m_messages.shown.last(), kSent);
    // The code delivered now is the one the window holds.
    EXPECT_EQ(lastCodeSent(), w->sentCode());
}

TEST_F(SignUpWindowTest, WhileTheGatewayIsSilentTheWindowTakesNoSecondClick) {
    test::ScriptedServer silent;
    // Aims the gateway URL at a local server that gives no answer, so the 500 ms time limit ends
    // the send.
    m_context->config.sms.url = QStringLiteral("https://127.0.0.1:%1/messages/v4/send").arg(silent.port());
    m_context->config.sms.timeLimitMs = 500;
    auto w = openWindow();
    const test::SignUpForm f(*w);
    fillSignUpForm(*w, QStringLiteral("01012345678"));
    bool enabledWhileWaiting = true;
    // Fires 150 ms into the wait, while the first click is still inside the send; the clicks made
    // then must not start anything.
    QTimer::singleShot(150, [&] {
        enabledWhileWaiting = w->isEnabled();
        click(f.sendCode);
        click(f.verifyCode);
    });
    click(f.sendCode);
    // The window was disabled during the wait.
    EXPECT_FALSE(enabledWhileWaiting);
    EXPECT_EQ(m_messages.shown,
              QStringList{QStringLiteral("SMS 전송 실패: The SMS gateway did not answer within 0.5 s")});
    EXPECT_TRUE(w->isEnabled());
    // Only one connection reached the server, so the extra click sent nothing.
    EXPECT_EQ(silent.connections(), 1);
}

TEST_F(SignUpWindowTest, ASecondWindowWhileTheFirstWaitsForTheGatewayIsRefused) {
    test::ScriptedServer silent;
    m_context->config.sms.url = QStringLiteral("https://127.0.0.1:%1/messages/v4/send").arg(silent.port());
    m_context->config.sms.timeLimitMs = 1000;
    auto first = openWindow();
    fillSignUpForm(*first, QStringLiteral("01012345678"));
    std::unique_ptr<SignUpWindow> second;
    QStringList shownBySecond;
    // The second window opens while the first is still waiting, and its request is refused by the
    // five-minute rule because the first window has already claimed the device.
    QTimer::singleShot(150, [&] {
        second = openWindow();
        fillSignUpForm(*second, QStringLiteral("01087654321"));
        click(test::SignUpForm(*second).sendCode);
        shownBySecond = m_messages.shown;
    });
    click(test::SignUpForm(*first).sendCode);
    EXPECT_EQ(shownBySecond, QStringList{QStringLiteral("인증 요청은 5분에 한 번만 가능합니다.")});
    EXPECT_EQ(m_messages.shown.last(),
              QStringLiteral("SMS 전송 실패: The SMS gateway did not answer within 1 s"));
    // The gateway heard one request, and the device has one record: the first's.
    EXPECT_EQ(silent.connections(), 1);
    const auto rows = m_server.sql(QStringLiteral("SELECT PhoneNumber FROM AuthLog"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("01012345678"));
    ASSERT_NE(second, nullptr);
    // The refused request did not lock the second window's form.
    EXPECT_FALSE(test::SignUpForm(*second).phone->isReadOnly());
}

TEST_F(SignUpWindowTest, ADuplicateIdIsRefusedByTheDatabase) {
    auto w = openWindow();
    const test::SignUpForm f(*w);
    fillSignUpForm(*w, QStringLiteral("01012345678"));
    click(f.sendCode);
    typeText(f.code, lastCodeSent());
    click(f.verifyCode);
    ASSERT_TRUE(w->phoneVerified());
    // Someone else took the ID, in another letter case, since it was checked.
    addMember(QStringLiteral("MEMBER01"), QStringLiteral("pw"), QStringLiteral("01077778888"),
              QStringLiteral("o@daum.net"));
    // Only the sign-up attempt's own message is kept.
    m_messages.shown.clear();
    click(f.signUp);
    ASSERT_EQ(m_messages.shown.size(), 1);
    // The window passes on the database's duplicate-entry error behind its own prefix.
    EXPECT_TRUE(m_messages.shown[0].startsWith(QStringLiteral("회원가입 실패:Duplicate entry")))
        << m_messages.shown[0].toStdString();
    // The window stays open, and the table still holds only the row added directly.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(m_server.sql(QStringLiteral("SELECT 1 FROM Customer")).size(), 1);
}

} // namespace
} // namespace vantorel
