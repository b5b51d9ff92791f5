/*
 * Drives PasswordChangeWindow against a member database seeded with one member, Member1, whose
 * password is 123456. The change helper opens a fresh window for each attempt, types the three
 * fields, presses the apply button and returns the messages shown, optionally reporting whether
 * the window closed. signsIn then checks the outcome through checkCredentials on the same
 * database. The tests cover the layout and tab order, refusals that leave the password untouched,
 * the lock after five failures when failures are counted by procedures, successful changes
 * including empty values and an ID in another case, and an unreachable database.
 */
#include "members/PasswordChangeWindow.h"
#include "memberdb/Credentials.h"
#include "members/MemberWindowFixture.h"
#include "support/QtPrinters.h"
#include "support/ScriptedServer.h"
#include "support/Typing.h"

#include <QLineEdit>
#include <QPushButton>

namespace vantorel {
namespace {

using test::typeText;

// One message for both an unknown ID and a wrong password, so the window does not tell the two
// apart.
const QString kInvalid = QStringLiteral("Invalid ID or Password.");
const QString kUpdated = QStringLiteral("Password updated successfully!");

class PasswordChangeWindowTest : public test::MemberWindowTest {
protected:
    void SetUp() override {
        MemberWindowTest::SetUp();
        addMember(QStringLiteral("Member1"), QStringLiteral("123456"), QStringLiteral("01011112222"),
                  QStringLiteral("m@naver.com"));
    }

    // Opens a window, types the three fields and presses "적용"; the messages shown.
    QStringList change(CustomerDb& db, const QString& id, const QString& oldPassword,
                       const QString& newPassword, bool* closed = nullptr) {
        // The window is a local and is destroyed when change returns, which is why closed is read
        // before returning.
        PasswordChangeWindow w(*m_context, db);
        w.show();
        const test::PasswordChangeForm f(w);
        typeText(f.id, id);
        typeText(f.oldPassword, oldPassword);
        typeText(f.newPassword, newPassword);
        // Clears anything shown while typing, so only the messages from pressing the button are
        // returned.
        m_messages.shown.clear();
        click(f.change);
        if (closed)
            *closed = !w.isVisible();
        return m_messages.shown;
    }

    bool signsIn(const QString& password) {
        // Reads straight from m_db, bypassing any window, so it reflects what was actually stored.
        return checkCredentials(m_db, QStringLiteral("Member1"), password).kind ==
               LoginVerdict::Kind::Accepted;
    }
};

TEST_F(PasswordChangeWindowTest, OpensWithItsLayoutAndTabOrder) {
    PasswordChangeWindow w(*m_context, m_db);
    const test::PasswordChangeForm f(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("비밀번호 변경"));
    EXPECT_EQ(w.size(), QSize(295, 226));
    EXPECT_EQ(f.id->maxLength(), 10);
    EXPECT_EQ(f.oldPassword->maxLength(), 6);
    EXPECT_EQ(f.newPassword->maxLength(), 6);
    EXPECT_EQ(f.oldPassword->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(f.change->text(), QStringLiteral("적용"));
    // Spaces and the hyphen are dropped as they are typed, so only letters and digits reach the
    // field.
    typeText(f.newPassword, QStringLiteral("a b-1"));
    EXPECT_EQ(f.newPassword->text(), QStringLiteral("ab1"));
    EXPECT_EQ(test::nextTabStop(f.id), f.oldPassword);
    EXPECT_EQ(test::nextTabStop(f.oldPassword), f.newPassword);
    EXPECT_EQ(test::nextTabStop(f.newPassword), f.change);
}

TEST_F(PasswordChangeWindowTest, RefusesAWrongPairAndChangesNothing) {
    struct Case {
        const char* what;
        QString id;
        QString oldPassword;
    };
    const Case cases[] = {
        {"wrong current password", QStringLiteral("Member1"), QStringLiteral("654321")},
        {"unknown ID", QStringLiteral("Nobody1"), QStringLiteral("123456")},
        {"empty fields", QString(), QString()},
    };
    for (const Case& c : cases) {
        // Starts as true, so the check passes only if change really reports the window still
        // visible.
        bool closed = true;
        EXPECT_EQ(change(m_db, c.id, c.oldPassword, QStringLiteral("new1"), &closed), QStringList{kInvalid})
            << c.what;
        EXPECT_FALSE(closed) << c.what;
    }
    // After all three refusals, the original password still works.
    EXPECT_TRUE(signsIn(QStringLiteral("123456")));
}

TEST_F(PasswordChangeWindowTest, FiveWrongPasswordsLockTheIdWithItsOwnMessage) {
    // Skipped unless CustomerDb defaults to procedures, since the failure count is kept there.
    if (CustomerDb::defaultApi() != DbApi::Procedures)
        GTEST_SKIP() << "the database counts failures through its procedures only";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(change(m_db, QStringLiteral("Member1"), QStringLiteral("654321"), QStringLiteral("new1")),
                  QStringList{kInvalid});
    bool closed = true;
    // The sixth attempt uses the right password and is still refused, with the lock message rather
    // than kInvalid.
    EXPECT_EQ(
        change(m_db, QStringLiteral("Member1"), QStringLiteral("123456"), QStringLiteral("new1"), &closed),
        QStringList{lockedIdMessage()});
    EXPECT_FALSE(closed);
    // The lock also shows up in checkCredentials, not only in this window.
    EXPECT_EQ(checkCredentials(m_db, QStringLiteral("Member1"), QStringLiteral("123456")).kind,
              LoginVerdict::Kind::Locked);
}

TEST_F(PasswordChangeWindowTest, ChangesThePasswordWithoutTestingTheNewOne) {
    struct Case {
        const char* what;
        QString id;
        QString oldPassword;
        QString newPassword;
    };
    const Case cases[] = {
        {"the same password", QStringLiteral("Member1"), QStringLiteral("123456"), QStringLiteral("123456")},
        // The database's ordinary comparison ignores the letter case.
        {"ID in another case", QStringLiteral("mEMBER1"), QStringLiteral("123456"), QStringLiteral("abc9")},
        {"empty new password", QStringLiteral("Member1"), QStringLiteral("abc9"), QString()},
        {"back from empty", QStringLiteral("Member1"), QString(), QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        // The cases run in order on one member, each starting from the password the previous case
        // left: 123456 stays 123456, becomes abc9 through the ID in another case, then becomes
        // empty, then becomes x.
        bool closed = false;
        EXPECT_EQ(change(m_db, c.id, c.oldPassword, c.newPassword, &closed), QStringList{kUpdated}) << c.what;
        EXPECT_TRUE(closed) << c.what;
        EXPECT_TRUE(signsIn(c.newPassword)) << c.what;
        // When the old and new passwords are equal, the old one is the new one, so its refusal is
        // not checked.
        if (c.newPassword != c.oldPassword) {
            EXPECT_FALSE(signsIn(c.oldPassword)) << c.what;
        }
    }
    // The ID in another case changed Member1's own row rather than adding a second one.
    EXPECT_EQ(m_server.sql(QStringLiteral("SELECT 1 FROM Customer WHERE user_id = 'Member1'")).size(), 1);
}

TEST_F(PasswordChangeWindowTest, ADatabaseErrorIsShownAndTheWindowStays) {
    // Takes a port that a server was just listening on and then closes it, so a connection to that
    // port is refused.
    test::ScriptedServer closed;
    const quint16 port = closed.port();
    closed.close();
    CustomerDb unreachable;
    // A separate CustomerDb aimed at the closed port; m_db stays reachable for signsIn afterwards.
    unreachable.configure(m_server.settingsForPort(port));
    bool wasClosed = true;
    const QStringList shown = change(unreachable, QStringLiteral("Member1"), QStringLiteral("123456"),
                                     QStringLiteral("x"), &wasClosed);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Error updating password: Can't connect")))
        << shown[0].toStdString();
    EXPECT_FALSE(wasClosed);
    // The failed update left the stored password as it was.
    EXPECT_TRUE(signsIn(QStringLiteral("123456")));
}

} // namespace
} // namespace vantorel
