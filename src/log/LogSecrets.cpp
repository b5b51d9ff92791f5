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
    // Every form a secret takes in a line, longest first, so that a secret
    // holding another is replaced whole.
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
    // Percent-encoded as a URL carries it and as a form does ('+' for a
    // space), with upper- and lower-case hex digits alike.
    const QString upper = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    QString lower = upper;
    for (qsizetype i = 0; i + 2 < lower.size(); ++i) {
        if (lower[i] == u'%') {
            lower[i + 1] = lower[i + 1].toLower();
            lower[i + 2] = lower[i + 2].toLower();
            i += 2;
        }
    }
    Secrets& s = secrets();
    const QWriteLocker locker(&s.lock);
    insertSorted(s.texts, secret);
    for (const QString& form : {upper, lower}) {
        insertSorted(s.texts, form);
        insertSorted(s.texts, QString(form).replace(QStringLiteral("%20"), QStringLiteral("+")));
    }
}

QString scrubSecrets(QString text) {
    // A secret is replaced where it stands as a token of its own: a registered
    // code "2026" leaves "B20261213_0911.dat" as it is.
    const auto standsAlone = [&text](qsizetype from, qsizetype to) {
        return (from == 0 || !text[from - 1].isLetterOrNumber()) &&
               (to == text.size() || !text[to].isLetterOrNumber());
    };
    Secrets& s = secrets();
    const QReadLocker locker(&s.lock);
    for (const QString& secret : std::as_const(s.texts)) {
        qsizetype at = 0;
        while ((at = text.indexOf(secret, at)) >= 0) {
            if (standsAlone(at, at + secret.size())) {
                text.replace(at, secret.size(), QStringLiteral("***"));
                at += 3;
            } else {
                ++at;
            }
        }
    }
    return text;
}

void forgetSecretsForTest() {
    Secrets& s = secrets();
    const QWriteLocker locker(&s.lock);
    s.texts.clear();
}

} // namespace vantorel
