#include "log/LogSecrets.h"

#include <QByteArray>
#include <QReadWriteLock>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace vantorel {

namespace {

struct Secrets {
    QReadWriteLock lock;
    // Longest first, so that a secret holding another is replaced whole.
    QStringList texts;
};

Secrets& secrets() {
    static Secrets s;
    return s;
}

void insertSorted(QStringList& list, const QString& text) {
    if (text.isEmpty() || list.contains(text))
        return;
    const auto at =
        std::find_if(list.begin(), list.end(), [&](const QString& s) { return s.size() < text.size(); });
    list.insert(at, text);
}

} // namespace

void registerSecret(const QString& secret) {
    if (secret.isEmpty())
        return;
    Secrets& s = secrets();
    const QWriteLocker locker(&s.lock);
    insertSorted(s.texts, secret);
    insertSorted(s.texts, QString::fromLatin1(QUrl::toPercentEncoding(secret)));
}

QString scrubSecrets(QString text) {
    Secrets& s = secrets();
    const QReadLocker locker(&s.lock);
    for (const QString& secret : std::as_const(s.texts))
        text.replace(secret, QStringLiteral("***"));
    return text;
}

void forgetSecretsForTest() {
    Secrets& s = secrets();
    const QWriteLocker locker(&s.lock);
    s.texts.clear();
}

} // namespace vantorel
