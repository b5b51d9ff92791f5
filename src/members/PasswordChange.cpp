/*
 * Changes a stored password, either through a database procedure or through two plain statements,
 * chosen by the connection's API; only digests of both passwords ever reach the database.
 */
#include "members/PasswordChange.h"

#include "common/PasswordDigest.h"
#include "memberdb/CustomerDb.h"

namespace vantorel {

PasswordChangeOutcome replacePassword(CustomerDb& db, const QString& userId, const QString& oldPassword,
                                      const QString& newPassword) {
    const QString oldDigest = passwordDigest(oldPassword);
    const QString newDigest = passwordDigest(newPassword);
    if (db.api() == DbApi::Procedures) {
        const auto rows = db.call(QStringLiteral("vt_change_password"), {userId, oldDigest, newDigest});
        const QString answer =
            rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("outcome")).toString();
        // The procedure's outcome column decides: any other answer, including no row at all, reads
        // as WrongPassword.
        if (answer == QLatin1String("Changed"))
            return PasswordChangeOutcome::Changed;
        if (answer == QLatin1String("Locked"))
            return PasswordChangeOutcome::Locked;
        return PasswordChangeOutcome::WrongPassword;
    }
    const auto rows = db.exec(
        QStringLiteral(
            "SELECT COUNT(*) AS matches FROM Customer WHERE user_id = :user_id AND password = :password"),
        {{QStringLiteral(":user_id"), userId}, {QStringLiteral(":password"), oldDigest}});
    // The plain path checks the old digest first and updates only when at least one row matched;
    // an empty result counts as no match.
    if (rows.isEmpty() || rows.first().value(QStringLiteral("matches")).toLongLong() == 0)
        return PasswordChangeOutcome::WrongPassword;
    db.exec(QStringLiteral("UPDATE Customer SET password = :new_password WHERE user_id = :user_id"),
            {{QStringLiteral(":new_password"), newDigest}, {QStringLiteral(":user_id"), userId}});
    return PasswordChangeOutcome::Changed;
}

} // namespace vantorel
