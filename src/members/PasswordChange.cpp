#include "members/PasswordChange.h"

#include "common/PasswordDigest.h"
#include "memberdb/CustomerDb.h"

namespace vantorel {

bool replacePassword(CustomerDb& db, const QString& userId, const QString& oldPassword,
                     const QString& newPassword) {
    const QString oldDigest = passwordDigest(oldPassword);
    const QString newDigest = passwordDigest(newPassword);
    const auto rows = db.exec(
        QStringLiteral(
            "SELECT COUNT(*) AS matches FROM Customer WHERE user_id = :user_id AND password = :password"),
        {{QStringLiteral(":user_id"), userId}, {QStringLiteral(":password"), oldDigest}});
    if (rows.isEmpty() || rows.first().value(QStringLiteral("matches")).toLongLong() == 0)
        return false;
    db.exec(QStringLiteral("UPDATE Customer SET password = :new_password WHERE user_id = :user_id"),
            {{QStringLiteral(":new_password"), newDigest}, {QStringLiteral(":user_id"), userId}});
    return true;
}

} // namespace vantorel
