/*
 * Shared scaffolding for the member window tests. MemberWindowTest's SetUp empties the member
 * database, points the CustomerDb at it and builds the AppContext from the recording message sink,
 * the settable clock, a temporary program folder and the gateway's configuration, so every test
 * starts from the same state. Helpers seed Customer rows with digested passwords, read a stored
 * password back, fill a sign-up form that passes the code request's checks, and read the latest
 * code out of the gateway's accepted messages. SignUpForm and PasswordChangeForm resolve a
 * window's controls by object name once, and nextTabStop walks the focus chain the way Tab does.
 */
#pragma once

#include "common/AppContext.h"
#include "common/PasswordDigest.h"
#include "memberdb/CustomerDb.h"
#include "members/DeviceKey.h"
#include "members/PasswordChangeWindow.h"
#include "members/SignUpWindow.h"
#include "support/Controls.h"
#include "support/MemberDb.h"
#include "support/RecordingMessages.h"
#include "support/SettableClock.h"
#include "support/SmsGatewayProcess.h"
#include "support/Typing.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace vantorel::test {

// Returns one constant hardware address on every call, so a window built with it always asks for
// codes as the same device and its AuthLog rows can be matched against that value.
class FixedDeviceKey final : public DeviceKey {
public:
    QString read() const override { return QStringLiteral("02:00:00:AA:BB:CC"); }
};

// The sign-up window's controls, found by their names.
struct SignUpForm {
    // The pointers are looked up once, at construction, and own nothing; they must not be used
    // after the window they came from is destroyed.
    explicit SignUpForm(const SignUpWindow& w)
        : name(control<QLineEdit>(w, "nameField"))
        , id(control<QLineEdit>(w, "idField"))
        , checkId(control<QPushButton>(w, "checkIdButton"))
        , password(control<QLineEdit>(w, "passwordField"))
        , mail(control<QLineEdit>(w, "mailField"))
        , mailDomain(control<QComboBox>(w, "mailDomainBox"))
        , terms(control<QPlainTextEdit>(w, "termsText"))
        , termsAgree(control<QRadioButton>(w, "termsAgreeButton"))
        , termsDisagree(control<QRadioButton>(w, "termsDisagreeButton"))
        , privacy(control<QPlainTextEdit>(w, "privacyText"))
        , privacyAgree(control<QRadioButton>(w, "privacyAgreeButton"))
        , privacyDisagree(control<QRadioButton>(w, "privacyDisagreeButton"))
        , commerce(control<QPlainTextEdit>(w, "commerceText"))
        , commerceAgree(control<QRadioButton>(w, "commerceAgreeButton"))
        , commerceDisagree(control<QRadioButton>(w, "commerceDisagreeButton"))
        , phone(control<QLineEdit>(w, "phoneField"))
        , sendCode(control<QPushButton>(w, "sendCodeButton"))
        , code(control<QLineEdit>(w, "codeField"))
        , verifyCode(control<QPushButton>(w, "verifyCodeButton"))
        , signUp(control<QPushButton>(w, "signUpButton")) {}

    QLineEdit* name;
    QLineEdit* id;
    QPushButton* checkId;
    QLineEdit* password;
    QLineEdit* mail;
    QComboBox* mailDomain;
    QPlainTextEdit* terms;
    QRadioButton* termsAgree;
    QRadioButton* termsDisagree;
    QPlainTextEdit* privacy;
    QRadioButton* privacyAgree;
    QRadioButton* privacyDisagree;
    QPlainTextEdit* commerce;
    QRadioButton* commerceAgree;
    QRadioButton* commerceDisagree;
    QLineEdit* phone;
    QPushButton* sendCode;
    QLineEdit* code;
    QPushButton* verifyCode;
    QPushButton* signUp;
};

// A member window against the real member database and the gateway stand-in.
class MemberWindowTest : public ::testing::Test {
protected:
    // Order matters: the database is emptied before the CustomerDb is configured and the context
    // is built from the same settings. Each test gets its own fixture, so a test may edit
    // m_context->config, as the SMS tests do, without affecting the next one.
    void SetUp() override {
        m_server.clear();
        m_db.configure(m_server.appSettings());
        m_context = std::make_unique<AppContext>(
            AppContext{m_messages, m_clock, ProgramFolder(m_folder.path()),
                       Config{m_server.appSettings(), {}, 1, {}, m_gateway.config()}});
    }

    // A member as the admin enters one.
    void addMember(const QString& userId, const QString& password, const QString& phone, const QString& mail,
                   const QVariant& note3 = QStringLiteral("")) {
        // The password is stored as its digest, so checkCredentials can accept it. note3 defaults
        // to an empty string rather than NULL.
        m_server.sql(
            QStringLiteral("INSERT INTO Customer (name, user_id, password, phone, status, note2, note3, "
                           "note4) VALUES ('회원', ?, ?, ?, 'Active', ?, ?, '')"),
            {userId, passwordDigest(password), phone, mail, note3});
    }

    QString storedPassword(const QString& userId) {
        const auto rows =
            m_server.sql(QStringLiteral("SELECT password FROM Customer WHERE user_id = ?"), {userId});
        // An unknown user_id yields a null QString rather than an error.
        return rows.isEmpty() ? QString() : rows[0].value(0).toString();
    }

    // A sign-up form that passes every check, with the phone given.
    void fillSignUpForm(const SignUpWindow& w, const QString& phone) {
        const SignUpForm f(w);
        commitText(f.name, QStringLiteral("홍길동"));
        typeText(f.id, QStringLiteral("member01"));
        click(f.checkId);
        typeText(f.password, QStringLiteral("pw1234"));
        typeText(f.mail, QStringLiteral("member"));
        QTest::keyClick(f.mailDomain, Qt::Key_Down);
        for (QRadioButton* agree : {f.termsAgree, f.privacyAgree, f.commerceAgree})
            click(agree);
        typeText(f.phone, phone);
        // Drops the ID check's message, so a test's assertions see only what its own actions show.
        m_messages.shown.clear();
    }

    // The code the gateway last passed on to a phone.
    QString lastCodeSent() {
        const auto accepted = m_gateway.accepted();
        // Takes the last six characters of the newest accepted message's text; for example, "Your
        // verification code is 123456" gives 123456. With nothing accepted, the result is an empty
        // QString.
        return accepted.isEmpty() ? QString() : accepted.last()[QStringLiteral("text")].toString().right(6);
    }

    static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The test's own handle on the member database, used for seeding and inspection; m_db is the
    // connection handed to the windows under test.
    MemberDb m_server;
    SmsGatewayProcess m_gateway;
    RecordingMessages m_messages;
    SettableClock m_clock{QDateTime::currentDateTimeUtc()};
    QTemporaryDir m_folder;
    CustomerDb m_db;
    std::unique_ptr<AppContext> m_context;
};

// The password change window's controls, found by their names; the account
// lookup tests change passwords alongside.
struct PasswordChangeForm {
    explicit PasswordChangeForm(const PasswordChangeWindow& w)
        : id(control<QLineEdit>(w, "idField"))
        , oldPassword(control<QLineEdit>(w, "oldPasswordField"))
        , newPassword(control<QLineEdit>(w, "newPasswordField"))
        , change(control<QPushButton>(w, "changeButton")) {}

    QLineEdit* id;
    QLineEdit* oldPassword;
    QLineEdit* newPassword;
    QPushButton* change;
};

// The next widget the Tab key moves to.
inline QWidget* nextTabStop(QWidget* from) {
    // Steps along the focus chain and skips widgets that Tab cannot land on. If none can, the loop
    // comes back to from and returns it.
    QWidget* w = from->nextInFocusChain();
    while (w != from && !(w->focusPolicy() & Qt::TabFocus))
        w = w->nextInFocusChain();
    return w;
}

} // namespace vantorel::test
