/*
 * Checks that checkCredentials accepts only an exact ID and password of an active member. It seeds
 * a test server with three customers, points a CustomerDb at the program's own settings, and runs
 * a table of inputs, comparing each verdict's kind and status. The cases cover ID case, stray
 * spaces, accents, empty input and quote-laden text.
 */
#include "memberdb/Credentials.h"
#include "memberdb/CustomerDb.h"
#include "support/MemberDb.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using Kind = LoginVerdict::Kind;

TEST(Credentials, OnlyTheExactIdAndPasswordOfAnActiveMemberAreAccepted) {
    test::MemberDb server;
    server.clear();
    server.addCustomer(QStringLiteral("Member1"), QStringLiteral("pw12"));
    // The third argument stores the status "active" in lower case, and the table expects this
    // member to be refused as NotActive.
    server.addCustomer(QStringLiteral("sleepy"), QStringLiteral("pw12"), QStringLiteral("active"));
    server.addCustomer(QStringLiteral("éclair"), QStringLiteral("ü 1"));
    CustomerDb db;
    db.configure(server.appSettings());

    struct Case {
        QString id;
        QString password;
        Kind kind;
        QString status;
    };
    const Case cases[] = {
        {QStringLiteral("Member1"), QStringLiteral("pw12"), Kind::Accepted, {}},
        {QStringLiteral("Member1"), QStringLiteral("pw13"), Kind::WrongCredentials, {}},
        {QStringLiteral("member1"), QStringLiteral("pw12"), Kind::WrongCredentials, {}},
        {QStringLiteral("MEMBER1"), QStringLiteral("pw12"), Kind::WrongCredentials, {}},
        {QStringLiteral("Member1 "), QStringLiteral("pw12"), Kind::WrongCredentials, {}},
        {QStringLiteral(" Member1"), QStringLiteral("pw12"), Kind::WrongCredentials, {}},
        {QStringLiteral("Member1"), QStringLiteral("pw12 "), Kind::WrongCredentials, {}},
        {QStringLiteral("sleepy"), QStringLiteral("pw12"), Kind::NotActive, QStringLiteral("active")},
        {QStringLiteral("éclair"), QStringLiteral("ü 1"), Kind::Accepted, {}},
        {QStringLiteral("eclair"), QStringLiteral("ü 1"), Kind::WrongCredentials, {}},
        {QString(), QString(), Kind::WrongCredentials, {}},
        {QStringLiteral("' OR '1'='1"), QStringLiteral("' OR '1'='1"), Kind::WrongCredentials, {}},
        {QStringLiteral("Member1' -- "), QStringLiteral("x"), Kind::WrongCredentials, {}},
    };
    for (const Case& c : cases) {
        const LoginVerdict v = checkCredentials(db, c.id, c.password);
        // The ID and password are streamed into the failure message so that a failing row of the
        // table can be identified.
        EXPECT_EQ(v.kind, c.kind) << c.id.toStdString() << " / " << c.password.toStdString();
        EXPECT_EQ(v.status, c.status) << c.id.toStdString();
    }
}

} // namespace
} // namespace vantorel
