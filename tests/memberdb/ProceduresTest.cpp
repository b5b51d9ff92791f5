#include "common/Error.h"
#include "memberdb/Credentials.h"
#include "memberdb/CustomerDb.h"
#include "members/PasswordChange.h"
#include "support/MemberDb.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using Kind = LoginVerdict::Kind;

class ProceduresTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (CustomerDb::defaultApi() != DbApi::Procedures)
            GTEST_SKIP() << "the program's account holds table rights in the statements build";
        m_server.clear();
        m_db.configure(m_server.appSettings());
    }

    test::MemberDb m_server;
    CustomerDb m_db;
};

TEST_F(ProceduresTest, TheProgramsAccountCanNeitherReadNorWriteATable) {
    m_server.addCustomer(QStringLiteral("alice"), QStringLiteral("pw12"));
    const char* const refused[] = {
        "SELECT user_id, password FROM Customer",
        "SELECT * FROM AuthLog",
        "SELECT * FROM LoginFailure",
        "UPDATE Customer SET password = 'x' WHERE user_id = 'alice'",
        "INSERT INTO Customer (user_id, password) VALUES ('mallory', 'x')",
        "DELETE FROM AuthLog",
        "INSERT INTO AuthLog (IPAddress, LastAuthTime) VALUES ('x', NOW())",
        // The procedures' own helpers are not the program's to call.
        "CALL vt_count_failure(1)",
    };
    for (const char* statement : refused) {
        try {
            m_db.exec(QString::fromLatin1(statement));
            ADD_FAILURE() << "ran: " << statement;
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("denied")))
                << statement << ": " << e.text().toStdString();
        }
    }
    // What the program may do still works, and sign-in answers the outcome and
    // status, never a digest.
    const auto rows = m_db.call(QStringLiteral("vt_sign_in"), {QStringLiteral("alice"), QStringLiteral("x")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].count(), 2);
    EXPECT_EQ(rows[0].fieldName(0), QStringLiteral("outcome"));
    EXPECT_EQ(rows[0].fieldName(1), QStringLiteral("status"));
    // A statement right after a call runs: the call's results were all read.
    EXPECT_EQ(m_db.exec(QStringLiteral("SELECT 3 AS n"))[0].value(0).toInt(), 3);
}

TEST_F(ProceduresTest, FiveWrongPasswordsInARowLockThatIdForAMinute) {
    m_server.addCustomer(QStringLiteral("alice"), QStringLiteral("pw12"));
    m_server.addCustomer(QStringLiteral("bob"), QStringLiteral("pw12"));
    const auto signIn = [&](const char* id, const char* password) {
        return checkCredentials(m_db, QString::fromLatin1(id), QString::fromLatin1(password)).kind;
    };

    // Four wrong, then the right one: the count starts again.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(signIn("alice", "nope"), Kind::WrongCredentials);
    EXPECT_EQ(signIn("alice", "pw12"), Kind::Accepted);

    // Wrong old passwords in the password change count as well.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            replacePassword(m_db, QStringLiteral("alice"), QStringLiteral("nope"), QStringLiteral("new1")),
            PasswordChangeOutcome::WrongPassword);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(signIn("alice", "nope"), Kind::WrongCredentials);

    struct Case {
        const char* id;
        const char* password;
        Kind kind;
    };
    const Case afterFive[] = {
        {"alice", "nope", Kind::Locked},
        {"alice", "pw12", Kind::Locked},
        // Another member, and another case of the ID (no such member), are untouched.
        {"bob", "pw12", Kind::Accepted},
        {"Alice", "pw12", Kind::WrongCredentials},
    };
    for (const Case& c : afterFive)
        EXPECT_EQ(signIn(c.id, c.password), c.kind) << c.id << " / " << c.password;
    EXPECT_EQ(replacePassword(m_db, QStringLiteral("alice"), QStringLiteral("pw12"), QStringLiteral("new1")),
              PasswordChangeOutcome::Locked);
    EXPECT_EQ(m_server.sql(QStringLiteral("SELECT failures FROM LoginFailure"))[0].value(0).toInt(), 5);

    // A minute later the ID opens again, and a wrong password starts a new count.
    m_server.sql(QStringLiteral("UPDATE LoginFailure SET locked_until = NOW() - INTERVAL 1 SECOND"));
    EXPECT_EQ(signIn("alice", "nope"), Kind::WrongCredentials);
    EXPECT_EQ(signIn("alice", "pw12"), Kind::Accepted);
    EXPECT_TRUE(m_server.sql(QStringLiteral("SELECT 1 FROM LoginFailure")).isEmpty());
    EXPECT_EQ(replacePassword(m_db, QStringLiteral("alice"), QStringLiteral("pw12"), QStringLiteral("new1")),
              PasswordChangeOutcome::Changed);
}

} // namespace
} // namespace vantorel
