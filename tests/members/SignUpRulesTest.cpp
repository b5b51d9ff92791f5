#include "memberdb/CustomerDb.h"
#include "members/DeviceKey.h"
#include "members/SignUp.h"
#include "support/MemberDb.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QRegularExpression>

namespace vantorel {
namespace {

TEST(SignUpRules, isValidMailAddress) {
    struct Case {
        const char* address;
        bool valid;
    };
    const Case cases[] = {
        {"a@b.c", true},
        {"member@naver.com", true},
        {"first.last@mail.co.kr", true},
        {"a@b.c.", false}, // the last "." is the last character
        {"@b.c", false},   // "@" first
        {"a@.c", false},   // nothing between "@" and the last "."
        {"a@b.", false},
        {"a@b", false},    // no "."
        {"a.b@c", false},  // the only "." before the "@"
        {"a@@b.c", false}, // two "@"
        {"a@b@naver.com", false},
        {"", false},
        {"ab.c", false},       // no "@"
        {"a b@c d.e f", true}, // nothing else is tested
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidMailAddress(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST(SignUpRules, TheMailAddressOfTheForm) {
    EXPECT_EQ(formMailAddress(QStringLiteral("me@x.org"), QString()), QStringLiteral("me@x.org"));
    EXPECT_EQ(formMailAddress(QStringLiteral("me"), QStringLiteral("naver.com")),
              QStringLiteral("me@naver.com"));
    // A field that already holds an "@" gives two of them, which the check refuses.
    EXPECT_FALSE(
        isValidMailAddress(formMailAddress(QStringLiteral("me@x.org"), QStringLiteral("naver.com"))));
}

TEST(SignUpRules, TheDeviceKeyIsAHardwareAddressAsQtWritesIt) {
    // The interface the rule picks, found here on its own: the first in the
    // platform's order that is not loopback and has a hardware address.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    QString expected = interfaces.isEmpty() ? QStringLiteral("Unknown") : QString();
    QStringList candidates;
    for (const QNetworkInterface& i : interfaces) {
        const QString address = i.hardwareAddress();
        if ((i.flags() & QNetworkInterface::IsLoopBack) || address.isEmpty() ||
            address == QLatin1String("00:00:00:00:00:00"))
            continue;
        if (candidates.isEmpty())
            expected = address;
        candidates << i.name() + QLatin1Char('=') + address;
    }
    const QString key = networkDeviceKey().read();
    EXPECT_EQ(key, expected) << "candidates in order: " << candidates.join(u' ').toStdString();
    EXPECT_EQ(networkDeviceKey().read(), key);
    if (!candidates.isEmpty()) {
        static const QRegularExpression mac(QStringLiteral("^([0-9A-F]{2}:){5}[0-9A-F]{2}$"));
        EXPECT_TRUE(mac.match(key).hasMatch()) << key.toStdString();
    }
}

TEST(SignUpRules, OneCodeRequestPerDeviceEveryFiveMinutesEitherWay) {
    test::MemberDb server;
    CustomerDb db;
    db.configure(server.appSettings());
    const QString device = QStringLiteral("02:00:00:AA:BB:CC");
    const QDateTime recorded(QDate(2025, 7, 1), QTime(10, 0, 0));
    const auto stored = [&] {
        return server.sql(QStringLiteral("SELECT PhoneNumber, LastAuthTime FROM AuthLog WHERE IPAddress = ?"),
                          {device});
    };

    struct Case {
        qint64 secondsLater;
        bool allowed;
    };
    const Case cases[] = {
        {0, false},
        {60, false},
        {299, false},
        {300, true},
        {3600, true},
        // A clock set back: the recorded request lies in the future.
        {-299, false},
        {-300, true},
        {-86400, true},
    };
    for (const Case& c : cases) {
        server.clear();
        ASSERT_TRUE(claimCodeRequest(db, recorded, QStringLiteral("01011112222"), device));
        const QDateTime later = recorded.addSecs(c.secondsLater);
        // The phone number takes no part: another number is refused just the same.
        EXPECT_EQ(claimCodeRequest(db, later, QStringLiteral("01033334444"), device), c.allowed)
            << c.secondsLater << " s";
        // A granted request replaces the device's one row; a refused one leaves it.
        const auto rows = stored();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value(QStringLiteral("LastAuthTime")).toDateTime(), c.allowed ? later : recorded)
            << c.secondsLater << " s";
        EXPECT_EQ(rows[0].value(QStringLiteral("PhoneNumber")).toString(),
                  c.allowed ? QStringLiteral("01033334444") : QStringLiteral("01011112222"))
            << c.secondsLater << " s";
    }
    // Another device is its own.
    EXPECT_TRUE(claimCodeRequest(db, recorded, QStringLiteral("01011112222"), QStringLiteral("Unknown")));
    EXPECT_EQ(server.sql(QStringLiteral("SELECT 1 FROM AuthLog")).size(), 2);
}

} // namespace
} // namespace vantorel
