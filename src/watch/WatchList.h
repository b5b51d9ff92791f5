#pragma once

#include "watch/AlertEngine.h"
#include "watch/WatchRules.h"

#include <QDateTime>
#include <QObject>

class QFileSystemWatcher;

namespace vantorel {

// A main window's watched stocks, their rules and the alerts of its results.
// The list is read from its file at creation and written back at each change,
// unless the file could not be read (problem() then says so). Another window's
// list on the same file (live and replay) is read again when it writes.
class WatchList : public QObject {
    Q_OBJECT
public:
    explicit WatchList(QString filePath, QObject* parent = nullptr);

    const QList<WatchedStock>& stocks() const { return m_stocks; }
    // The stock's place in the list, or -1.
    int indexOf(const QString& code) const;
    // Why the list is not kept in its file; empty while it is.
    QString problem() const { return m_file.problem(); }

    // Adds the stock with no rules yet; the reason when it cannot.
    QString add(const QString& code);
    void remove(const QString& code);
    void setRules(const QString& code, const QList<WatchRule>& rules);

    // Runs the rules over a new result of the window: the alerts, also kept in log().
    QList<Alert> feed(const TextGrid& result, int minute);
    const QList<Alert>& log() const { return m_log; }
    const AlertEngine& engine() const { return m_engine; }

signals:
    void stocksChanged();
    // A new result's alerts; not emitted for a result without any.
    void alerted(const QList<Alert>& alerts);
    // A new result has been run, with or without alerts.
    void fed();

private:
    void changed();
    void load();
    // The file's size and time as this list last read or wrote it.
    std::pair<qint64, QDateTime> stamp() const;
    void onFolderChanged();

    WatchListFile m_file;
    QFileSystemWatcher* m_watcher;
    std::pair<qint64, QDateTime> m_seen;
    QList<WatchedStock> m_stocks;
    AlertEngine m_engine;
    QList<Alert> m_log;
};

} // namespace vantorel
