/*
 * Checks a member's sign-in against the member database in one of two ways, chosen by the
 * connection's api. One way calls a stored procedure that answers with an outcome word; the other
 * queries Customer directly and decides by the stored status. Both paths send only the password's
 * digest, never its text.
 */
#include "memberdb/Credentials.h"

#include "common/PasswordDigest.h"
#include "memberdb/CustomerDb.h"

namespace vantorel {

QString lockedIdMessage() {
    return QStringLiteral("비밀번호를 5회 연속 잘못 입력하여 이 아이디는 1분 동안 사용할 수 없습니다. "
                          "1분 후에 다시 시도해 주십시오.");
}

LoginVerdict checkCredentials(CustomerDb& db, const QString& userId, const QString& password) {
    if (db.api() == DbApi::Procedures) {
        const auto rows = db.call(QStringLiteral("vt_sign_in"), {userId, passwordDigest(password)});
        // An empty answer, or any outcome word not listed below, falls through to
        // WrongCredentials.
        const QString outcome =
            rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("outcome")).toString();
        if (outcome == QLatin1String("Accepted"))
            return {LoginVerdict::Kind::Accepted, {}};
        if (outcome == QLatin1String("NotActive"))
            return {LoginVerdict::Kind::NotActive, rows.first().value(QStringLiteral("status")).toString()};
        if (outcome == QLatin1String("Locked"))
            return {LoginVerdict::Kind::Locked, {}};
        return {LoginVerdict::Kind::WrongCredentials, {}};
    }
    // CAST AS BINARY makes the comparison exact while the index on user_id is still used.
    const auto rows = db.exec(
        QStringLiteral("SELECT status FROM Customer "
                       "WHERE user_id = CAST(:user_id AS BINARY) AND password = :password"),
        {{QStringLiteral(":user_id"), userId}, {QStringLiteral(":password"), passwordDigest(password)}});
    // No row means that either the ID or the digest did not match. This path never answers Locked.
    if (rows.isEmpty())
        return {LoginVerdict::Kind::WrongCredentials, {}};
    const QString status = rows.first().value(QStringLiteral("status")).toString();
    if (status != QLatin1String("Active"))
        return {LoginVerdict::Kind::NotActive, status};
    return {LoginVerdict::Kind::Accepted, {}};
}

} // namespace vantorel
