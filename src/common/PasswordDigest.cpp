#include "common/PasswordDigest.h"

#include "log/LogSecrets.h"

#include <QCryptographicHash>

namespace vantorel {

QString passwordDigest(const QString& password) {
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    const QString hex = QString::fromLatin1(digest.toHex());
    // Every password the program handles (typed, new, temporary) passes here,
    // and so does the digest a database error may quote: neither is ever logged.
    registerSecret(password);
    registerSecret(hex);
    return hex;
}

} // namespace vantorel
