/*
 * Logs every failure, then keys it by kind: the first of a kind opens a notice, and repeats only
 * replace its text until closed() forgets the kind.
 */
#include "common/NoticeGate.h"

#include <utility>

namespace vantorel {

NoticeGate::NoticeGate(std::function<void(const QString&)> log)
    : m_log(std::move(log)) {}

NoticeGate::Notice NoticeGate::post(const QString& text) {
    m_log(text);
    const QString kind = kindOf(text);
    auto open = m_open.find(kind);
    if (open == m_open.end()) {
        m_open.insert(kind, 1);
        return {kind, text, true};
    }
    // The first repeat raises the count to 2, so its text ends "(2 times since this notice
    // opened)".
    const int count = ++open.value();
    return {kind, text + QStringLiteral("\n\n(%1 times since this notice opened)").arg(count), false};
}

void NoticeGate::closed(const QString& kind) {
    m_open.remove(kind);
}

QString NoticeGate::kindOf(const QString& text) {
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    return colon < 0 ? text : text.left(colon);
}

} // namespace vantorel
