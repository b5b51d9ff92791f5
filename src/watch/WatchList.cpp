#include "watch/WatchList.h"

#include <QDir>

namespace vantorel {

namespace {

// A day of alerts is far fewer; the bound keeps a runaway rule from eating memory.
constexpr qsizetype kLongestLog = 10000;

} // namespace

WatchList::WatchList(QString filePath, QObject* parent)
    : QObject(parent)
    , m_file(std::move(filePath)) {
    m_stocks = m_file.load();
}

QString WatchList::fileIn(const ProgramFolder& folder) {
    return QDir(folder.path()).filePath(QStringLiteral("watchlist.json"));
}

int WatchList::indexOf(const QString& code) const {
    for (qsizetype i = 0; i < m_stocks.size(); ++i) {
        if (m_stocks[i].code == code)
            return int(i);
    }
    return -1;
}

QString WatchList::add(const QString& code) {
    if (!isStockCode(code))
        return QStringLiteral("종목코드는 영문과 숫자 6자리입니다: ") + code;
    if (indexOf(code) >= 0)
        return QStringLiteral("이미 관심종목입니다: ") + code;
    if (m_stocks.size() >= kMostWatchedStocks)
        return QStringLiteral("관심종목은 %1개까지입니다").arg(kMostWatchedStocks);
    m_stocks.append({code, {}});
    changed();
    return {};
}

void WatchList::remove(const QString& code) {
    const int at = indexOf(code);
    if (at < 0)
        return;
    m_stocks.removeAt(at);
    changed();
}

void WatchList::setRules(const QString& code, const QList<WatchRule>& rules) {
    const int at = indexOf(code);
    if (at < 0 || m_stocks[at].rules == rules)
        return;
    m_stocks[at].rules = rules.mid(0, kMostRulesPerStock);
    changed();
}

QList<Alert> WatchList::feed(const TextGrid& result, int minute) {
    const QList<Alert> alerts = m_engine.feed(m_stocks, result, minute);
    if (!alerts.isEmpty()) {
        m_log += alerts;
        if (m_log.size() > kLongestLog)
            m_log.remove(0, m_log.size() - kLongestLog);
        emit alerted(alerts);
    }
    emit fed();
    return alerts;
}

void WatchList::changed() {
    m_file.save(m_stocks);
    emit stocksChanged();
}

} // namespace vantorel
