/*
 * Sign-up helpers for the customer table: mail address checks and assembly, lookups of a taken ID
 * or phone, the per-device code request throttle and the insert. Each database helper picks a
 * stored procedure or a plain statement by the connection's API.
 */
#include "members/SignUp.h"

#include "common/PasswordDigest.h"
#include "memberdb/CustomerDb.h"

namespace vantorel {

bool isValidMailAddress(const QString& address) {
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const qsizetype lastDot = address.lastIndexOf(QLatin1Char('.'));
    return address.count(QLatin1Char('@')) == 1 && at > 0 && lastDot >= at + 2 &&
           lastDot < address.size() - 1;
}

QString formMailAddress(const QString& field, const QString& domain) {
    // An empty domain leaves the field as typed, so a whole address typed into the field passes
    // through unchanged.
    return domain.isEmpty() ? field : field + QLatin1Char('@') + domain;
}

namespace {

bool answersTrue(const QList<QSqlRecord>& rows, const QString& column) {
    // A missing row, or a column value that converts to zero, reads as false.
    return !rows.isEmpty() && rows.first().value(column).toInt() != 0;
}

} // namespace

bool isUserIdTaken(CustomerDb& db, const QString& userId) {
    if (db.api() == DbApi::Procedures)
        return answersTrue(db.call(QStringLiteral("vt_user_id_taken"), {userId}), QStringLiteral("taken"));
    // Only whether any row comes back matters.
    return !db.exec(QStringLiteral("SELECT 1 FROM Customer WHERE user_id = :user_id"),
                    {{QStringLiteral(":user_id"), userId}})
                .isEmpty();
}

bool isPhoneRegistered(CustomerDb& db, const QString& phone) {
    if (db.api() == DbApi::Procedures)
        return answersTrue(db.call(QStringLiteral("vt_phone_registered"), {phone}),
                           QStringLiteral("registered"));
    return !db.exec(QStringLiteral("SELECT 1 FROM Customer WHERE phone = :PhoneNumber"),
                    {{QStringLiteral(":PhoneNumber"), phone}})
                .isEmpty();
}

bool claimCodeRequest(CustomerDb& db, const QDateTime& now, const QString& phone, const QString& deviceKey) {
    // The wall-clock time as text: DATETIME keeps no zone.
    const QString localTime = now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // On the plain path below, a last request 299 seconds away fails the 300 test, both columns
    // keep their values, no row changes and the count of 0 gives false; at 300 seconds both
    // columns move on.
    if (db.api() == DbApi::Procedures)
        return answersTrue(db.call(QStringLiteral("vt_claim_code_request"), {deviceKey, phone, localTime}),
                           QStringLiteral("granted"));
    // One statement decides and records: a row is inserted (1) or moved on (2)
    // only when no request of this device lies within five minutes either way.
    // PhoneNumber is set first, while LastAuthTime still holds the old time.
    return db.execChanging(
               QStringLiteral(
                   "INSERT INTO AuthLog (PhoneNumber, IPAddress, LastAuthTime) "
                   "VALUES (:PhoneNumber, :IPAddress, :LastAuthTime) "
                   "ON DUPLICATE KEY UPDATE "
                   "PhoneNumber = IF(ABS(TIMESTAMPDIFF(SECOND, LastAuthTime, VALUES(LastAuthTime))) >= 300, "
                   "VALUES(PhoneNumber), PhoneNumber), "
                   "LastAuthTime = IF(ABS(TIMESTAMPDIFF(SECOND, LastAuthTime, VALUES(LastAuthTime))) >= 300, "
                   "VALUES(LastAuthTime), LastAuthTime)"),
               {{QStringLiteral(":PhoneNumber"), phone},
                {QStringLiteral(":IPAddress"), deviceKey},
                {QStringLiteral(":LastAuthTime"), localTime}}) > 0;
}

void insertCustomer(CustomerDb& db, const NewMember& member) {
    if (db.api() == DbApi::Procedures) {
        db.call(QStringLiteral("vt_sign_up"), {member.name, member.userId, passwordDigest(member.password),
                                               member.phone, member.mailAddress});
        return;
    }
    // The mail address goes into note2, the column findUserId matches mail addresses against;
    // note3 starts empty, so it cannot equal the server date that issueTemporaryPassword compares
    // it with.
    db.exec(
        QStringLiteral("INSERT INTO Customer (name, user_id, password, phone, status, note2, note3, note4) "
                       "VALUES (:name, :user_id, :password, :phone, :status, :note2, :note3, :note4)"),
        {{QStringLiteral(":name"), member.name},
         {QStringLiteral(":user_id"), member.userId},
         {QStringLiteral(":password"), passwordDigest(member.password)},
         {QStringLiteral(":phone"), member.phone},
         {QStringLiteral(":status"), QStringLiteral("Active")},
         {QStringLiteral(":note2"), member.mailAddress},
         {QStringLiteral(":note3"), QString(QLatin1String(""))},
         {QStringLiteral(":note4"), QString(QLatin1String(""))}});
}

} // namespace vantorel
