#include "watch/WatchList.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace vantorel {

namespace {

// A day of alerts is far fewer; the bound keeps a runaway rule from eating memory.
constexpr qsizetype kLongestLog = 10000;

} // namespace

WatchList::WatchList(QString filePath, QObject* parent)
    : QObject(parent)
    , m_file(std::move(filePath))
    , m_watcher(new QFileSystemWatcher(this)) {
    load();
    // The folder, not the file: an atomic write replaces the file, and a
    // watch on it would end there.
    m_watcher->addPath(QFileInfo(m_file.path()).absolutePath());
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &WatchList::onFolderChanged);
}

void WatchList::load() {
    m_stocks = m_file.load();
    m_seen = stamp();
}

std::pair<qint64, QDateTime> WatchList::stamp() const {
    const QFileInfo info(m_file.path());
    return {info.exists() ? info.size() : -1, info.lastModified()};
}

void WatchList::onFolderChanged() {
    // Only a file written by someone else. A foreign one leaves the list as it
    // is, kept for the run only: the next change must not write over it.
    if (stamp() == m_seen || !QFileInfo(m_file.path()).isFile())
        return;
    const QList<WatchedStock> before = m_stocks;
    const QString problemBefore = m_file.problem();
    const QList<WatchedStock> read = m_file.load();
    m_seen = stamp();
    if (m_file.problem().isEmpty())
        m_stocks = read;
    if (m_stocks != before || m_file.problem() != problemBefore)
        emit stocksChanged();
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
    // A file rewritten in place since this list last saw it reaches no folder
    // watch: a foreign one found now is not written over either.
    if (stamp() != m_seen && QFileInfo(m_file.path()).isFile()) {
        QString error;
        if (!readWatchListFile(m_file.path(), &error)) {
            m_file.load();
            m_seen = stamp();
        }
    }
    if (m_file.save(m_stocks))
        m_seen = stamp();
    emit stocksChanged();
}

} // namespace vantorel
