#pragma once

#include "common/Clock.h"
#include "common/ExchangeCalendar.h"
#include "snapshots/TransferEngine.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace vantorel {

// Keeps the data folder supplied with the day's snapshot files, two a minute
// from 09:00 to 15:20. One backlog pass shortly after start asks for every
// missing file of the day so far; from then on the clock pass asks for each
// minute's files as it begins (before 09:00 too, while that minute lasts), and
// asks again for a file the server did not send:
// - while its minute is current, 100 ms after the answer, the wait doubling up to 1 s;
// - after its minute, the wait doubling up to 60 s, until ten minutes after the
//   minute ended: a late server is seconds or minutes late, and one that skipped
//   a minute or a holiday will not send it.
// Whenever the connection comes back after a loss, every missing file of the
// day is asked for once more. A file in the data folder is never asked for
// again, and no file is asked for while a request for it waits for its answer:
// the answer or the loss of the connection ends the wait.
// A file whose reply broke the connection (a length no file can have, say)
// would take everything asked after it down with it, again at every
// reconnection: it is set aside. It is asked for alone, once no other request
// waits, 1 s after its answer, the wait doubling up to 60 s, until ten minutes
// after its minute (at least once more, for a file of a minute already past);
// after a reconnection it did not cause, once more. Times are the clock's, so
// that tests set them. On a day the exchange is closed nothing is asked for; on
// a day it opens late, nothing of the minutes before its opening.
class DownloadScheduler : public QObject {
    Q_OBJECT
public:
    // Asks the data server for the file; false when the request could not go out.
    using Request = std::function<bool(const QString& fileName)>;

    DownloadScheduler(const Clock& clock, const ExchangeCalendar& calendar, QString dataFolder,
                      Request request, QObject* parent = nullptr);

    // Starts both timers (every 100 ms). Their owner connects them to the
    // passes, so that it can run them as its handlers.
    void start();

    // The first time only: asks for every missing file of the day up to now.
    void backlogPass();
    // Asks for the files of each minute begun since the last pass, and again
    // for the missing files whose wait is over.
    void clockPass();

    // The transfer engine's answers and connection events.
    void replyHandled(const vantorel::TransferReply& reply);
    void connectionLost();
    void connectionOpened();

    QTimer& backlogTimer() { return m_backlogTimer; }
    QTimer& clockTimer() { return m_clockTimer; }

    bool backlogHasRun() const { return m_backlogHasRun; }
    // Whether a request for the file waits for its answer.
    bool isWaiting(const QString& fileName) const;
    // Whether the file may still come without a reconnection: a request for it
    // waits, or the clock pass will ask for it again.
    bool mayStillArrive(const QString& fileName) const;

private:
    // A file asked for and not known to be in.
    struct Asked {
        QDateTime minute;
        bool waiting = false;
        int waitMs = 0; // before the next request, once the answer is in
        QDateTime nextRequest;
        // Asked for once more although its minute no longer counts.
        bool onceMore = false;
    };

    bool present(const QString& fileName) const;
    // Asks for the minute's files that are not in and not waited for; a file
    // set aside is left to the clock pass.
    void askForMinute(const QDateTime& minute, const QDateTime& now);
    void ask(const QString& fileName, const QDateTime& minute, const QDateTime& now);
    // A file already asked for, unless it came meanwhile.
    void askAgain(const QString& fileName, const QDateTime& now);
    bool anyWaiting() const;
    // When the clock pass stops asking for a file of the minute.
    QDateTime lastRequest(const QDateTime& minute) const;
    // A minute of the day's trading, from the exchange's opening to the last slot.
    bool isTradingMinute(const QDateTime& minute) const;
    // The day's slots from the opening up to now.
    QList<QDateTime> tradingMinutesUntil(const QDateTime& now) const;

    const Clock& m_clock;
    const ExchangeCalendar& m_calendar;
    QString m_folder;
    Request m_request;
    QTimer m_backlogTimer;
    QTimer m_clockTimer;
    bool m_backlogHasRun = false;
    bool m_connected = true;
    // Every minute up to this one has been asked for once.
    QDateTime m_askedThrough;
    QMap<QString, Asked> m_asked;
    // Files whose reply broke the connection, and the one that broke the
    // connection now lost.
    QSet<QString> m_setAside;
    QString m_lostTo;
};

} // namespace vantorel
