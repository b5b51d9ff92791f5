/*
 * Replays one day minute by minute and prints each minute's result. The source is either an
 * archive folder or the data server. For an archive, dayFolder may lay the day out in a temporary
 * folder. For the server, ServerSource asks for each minute's buy and sell files into a scratch
 * folder, builds the result and deletes the files again. replayMinutes lists the minutes in order.
 * When --speed is above zero, waitFor runs the event loop until a ReplayClock that starts at
 * --from reaches each minute. An archive at speed 0 is printed at once through replayArchive.
 * Every result goes through replayLines.
 */
#include "Replay.h"

#include "Archive.h"
#include "Common.h"
#include "Output.h"
#include "common/Clock.h"
#include "common/ReplayClock.h"
#include "comparison/Comparison.h"
#include "snapshots/RecordingFolder.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>

namespace vantorel::cli {

namespace {

// Minutes are written as hour × 100 + minute, so these bounds mean 09:00 and 15:20.
constexpr int kFirstMinute = 900;
constexpr int kLastMinute = 1520;
// How long the data server may take to answer at first, or to come back after
// a lost connection, before the replay gives up on it.
constexpr int kServerPatienceMs = 15000;

int failure(const QString& text) {
    err(QStringLiteral("vantorel-cli replay: ") + text);
    return 1;
}

int usageError(const QString& text) {
    failure(text);
    err(QStringLiteral("usage: vantorel-cli replay (--server HOST:PORT | --archive DIR) --date YYYYMMDD "
                       "[--from HH:MM] [--until HH:MM] [--speed K] [--json]"));
    return 1;
}

// "HH:MM" as hour × 100 + minute.
std::optional<int> minuteOf(const QString& text) {
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    // The size check accepts exactly "HH:MM" and nothing longer or shorter; "09:30" becomes 930.
    if (!time.isValid() || text.size() != 5)
        return std::nullopt;
    return time.hour() * 100 + time.minute();
}

QString minuteText(int minute) {
    // Pads to four digits, so 930 prints as "0930".
    return QStringLiteral("%1").arg(minute, 4, 10, QLatin1Char('0'));
}

QDateTime minuteStart(const QDate& date, int minute) {
    // Splits the number back into hour and minute: 1405 becomes 14:05 on `date`.
    return koreaTime(date, QTime(minute / 100, minute % 100));
}

// Runs the event loop (the transfer engine's replies) until the replay clock
// stands at `target`.
void waitFor(const ReplayClock& clock, const QDateTime& target) {
    for (;;) {
        const qint64 replayMs = clock.now().msecsTo(target);
        if (replayMs <= 0)
            return;
        // Rounds up so the wait never falls short. At speed 4, a gap of 1500 replay ms becomes
        // (1500 + 3) / 4 = 375 real ms. Rounding down could produce 0 ms timers that spin until
        // the clock catches up.
        const qint64 realMs = (replayMs + clock.speed() - 1) / clock.speed();
        QEventLoop loop;
        // Each wait is capped at 60 s, which keeps the value within int; the outer loop then reads
        // the clock again.
        QTimer::singleShot(int(std::min<qint64>(realMs, 60000)), &loop, &QEventLoop::quit);
        // A local loop lets the transfer engine's signals be handled during the wait.
        loop.exec();
    }
}

// A minute's two files from the data server, into a folder of the replay's own.
class ServerSource {
public:
    // Every handler below quits m_loop, which wakes whichever wait in open() or minute() is
    // running.
    ServerSource(const QString& host, quint16 port, const QString& folder)
        : m_engine(host, port, folder)
        , m_folder(folder) {
        QObject::connect(&m_engine, &TransferEngine::connected, [this] {
            m_connected = true;
            m_loop.quit();
        });
        // The reason is kept so that a later failure message can report why the server went away.
        QObject::connect(&m_engine, &TransferEngine::connectionLost, [this](const QString& reason) {
            m_connected = false;
            m_lastError = reason;
            m_loop.quit();
        });
        // A failed start makes awaitConnection stop waiting at once instead of using up the whole
        // patience.
        QObject::connect(&m_engine, &TransferEngine::startFailed, [this](const QString& reason) {
            m_lastError = reason;
            m_startFailed = true;
            m_loop.quit();
        });
        QObject::connect(&m_engine, &TransferEngine::replyHandled, [this](const TransferReply& reply) {
            if (reply.outcome == TransferReply::Outcome::UnknownHeader)
                return;
            // Cut off with its connection: asked for again once it is back.
            if (reply.outcome == TransferReply::Outcome::Failed && !m_engine.isConnected())
                return;
            // A reply is matched by the name it requested, falling back to its own name. Only
            // replies to a name still awaited restart the patience and wake the loop.
            if (m_waiting.remove(reply.requested.isEmpty() ? reply.name : reply.requested)) {
                m_sinceAnswer.start();
                m_loop.quit();
            }
        });
    }
    // The engine is stopped before the members are destroyed.
    ~ServerSource() { m_engine.stop(); }

    // Whether the server answers, within the patience.
    bool open() {
        m_engine.start();
        return awaitConnection();
    }
    const QString& lastError() const { return m_lastError; }

    // The minute's result, or nothing when the server is gone for good.
    std::optional<MinuteResult> minute(const QDate& date, int minute) {
        // Both files are named from the stem of the minute's start time.
        const QString stem = slotStem(minuteStart(date, minute));
        const QStringList names{buyFileName(stem), sellFileName(stem)};
        m_waiting = QSet<QString>(names.begin(), names.end());
        // Patience counts from the first request; each matching answer restarts it.
        m_sinceAnswer.start();
        while (!m_waiting.isEmpty()) {
            // A server that takes every connection and answers none would be
            // asked again and again: lost without an answer for the patience, it is gone.
            if (!m_connected && m_sinceAnswer.hasExpired(kServerPatienceMs))
                return std::nullopt;
            if (!m_connected && !awaitConnection())
                return std::nullopt;
            // Each pass asks again for every name still awaited, including after a reconnect, and
            // then waits for one event.
            for (const QString& name : std::as_const(m_waiting))
                m_engine.request(name);
            m_loop.exec();
        }
        MinuteResult result = minuteResult(m_folder, date, minute);
        // The folder holds one minute at a time.
        for (const QString& name : names)
            QFile::remove(QDir(m_folder).filePath(name));
        return result;
    }

private:
    bool awaitConnection() {
        QTimer patience;
        patience.setSingleShot(true);
        // The timer quits the same loop the engine's signals quit, so the loop ends on a
        // connection, a failed start or the timeout, whichever comes first.
        QObject::connect(&patience, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        patience.start(kServerPatienceMs);
        // A server refused at first is no server: no waiting for it.
        while (!m_connected && !m_startFailed && patience.isActive())
            m_loop.exec();
        // A timeout or a failed start leaves m_connected false.
        return m_connected;
    }

    TransferEngine m_engine;
    QString m_folder;
    // The one loop that every wait in this class runs and every handler quits.
    QEventLoop m_loop;
    // The file names of the current minute that have not been answered yet.
    QSet<QString> m_waiting;
    // Since the minute's first request or its latest answer.
    QElapsedTimer m_sinceAnswer;
    bool m_connected = false;
    bool m_startFailed = false;
    QString m_lastError;
};

} // namespace

QList<int> replayMinutes(int from, int until) {
    QList<int> minutes;
    // After minute 59 the step jumps to the next hour: 959 + 41 = 1000, so 958 to 1001 gives 958,
    // 959, 1000, 1001. If from is after until, the list is empty.
    for (int m = from; m <= until; m = m % 100 == 59 ? m + 41 : m + 1)
        minutes << m;
    return minutes;
}

QStringList replayLines(const MinuteResult& minute, bool json) {
    const QString hhmm = minuteText(minute.minute);
    if (!minute.result) {
        if (json)
            return {
                orderedJson({{QStringLiteral("minute"), hhmm}, {QStringLiteral("skipped"), minute.skipped}})};
        return {hhmm + QStringLiteral(" skipped: ") + minute.skipped};
    }
    const TextGrid& result = *minute.result;
    // Row 0 is the title row. An empty grid gives 0 rows instead of −1.
    const int rows = std::max(0, result.rowCount() - 1);
    const int listed = std::min(rows, 10);
    if (json) {
        QJsonArray top;
        for (int r = 1; r <= listed; ++r)
            top.append(QJsonArray{result.cell(0, r), result.cell(1, r), readCount(result.cell(2, r)),
                                  readCount(result.cell(3, r)), readCount(result.cell(4, r))});
        return {orderedJson({{QStringLiteral("minute"), hhmm},
                             {QStringLiteral("rows"), rows},
                             {QStringLiteral("top"), top}})};
    }
    QStringList lines{QStringLiteral("%1 %2 rows").arg(hhmm).arg(rows)};
    for (int r = 1; r <= listed; ++r)
        lines << QStringLiteral("  ") + result.row(r).join(QLatin1Char('\t'));
    return lines;
}

void replayArchive(const QString& folder, const QDate& date, const QList<int>& minutes,
                   const std::function<void(const MinuteResult&)>& each) {
    // Each minute is read and handed on in turn, with no clock.
    for (const int minute : minutes)
        each(minuteResult(folder, date, minute));
}

int replay(QStringList args, bool json) {
    QString server;
    QString archive;
    QString dateText;
    QString fromText = QStringLiteral("09:00");
    QString untilText = QStringLiteral("15:20");
    QString speedText = QStringLiteral("1");
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        QString* value = a == QLatin1String("--server")    ? &server
                         : a == QLatin1String("--archive") ? &archive
                         : a == QLatin1String("--date")    ? &dateText
                         : a == QLatin1String("--from")    ? &fromText
                         : a == QLatin1String("--until")   ? &untilText
                         : a == QLatin1String("--speed")   ? &speedText
                                                           : nullptr;
        if (!value)
            return usageError(QStringLiteral("unknown argument ") + a);
        if (args.isEmpty())
            return usageError(a + QStringLiteral(" wants a value"));
        *value = args.takeFirst();
    }
    // Equal emptiness means both sources were given or neither was.
    if (server.isEmpty() == archive.isEmpty())
        return usageError(QStringLiteral("give exactly one of --server HOST:PORT and --archive DIR"));
    const auto address = server.isEmpty() ? std::nullopt : parseServer(server);
    if (!server.isEmpty() && !address)
        return usageError(QStringLiteral("--server wants HOST:PORT"));
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyyMMdd"));
    // The length check rejects dates that do not have exactly eight digits.
    if (!date.isValid() || dateText.size() != 8)
        return usageError(QStringLiteral("--date wants YYYYMMDD"));
    const std::optional<int> from = minuteOf(fromText);
    const std::optional<int> until = minuteOf(untilText);
    if (!from || !until)
        return usageError(QStringLiteral("--from and --until want HH:MM"));
    if (*from < kFirstMinute || *until > kLastMinute || *from > *until)
        return usageError(QStringLiteral("the minutes run from 09:00 to 15:20, --from not after --until"));
    bool speedOk = false;
    const int speed = speedText.toInt(&speedOk);
    // Speed 0 is allowed: an archive is then printed at once, and the server is asked for minutes
    // with no waiting between them.
    if (!speedOk || speed < 0)
        return usageError(QStringLiteral("--speed wants a whole number, 0 for as fast as the files come"));

    const QList<int> minutes = replayMinutes(*from, *until);
    std::function<std::optional<MinuteResult>(int)> source;
    // The scratch folder lives until replay returns, because the ServerSource writes into it.
    QTemporaryDir scratch;
    // A day out of the days kept, in follow's layout.
    std::unique_ptr<QTemporaryDir> keptDay;
    std::unique_ptr<ServerSource> fromServer;
    if (!archive.isEmpty()) {
        if (!QFileInfo(archive).isDir() || !QFileInfo(archive).isReadable())
            return failure(QStringLiteral("cannot read the archive folder ") + archive);
        QString why;
        const std::optional<QString> files = dayFolder(archive, date, keptDay, &why);
        if (!files)
            return failure(
                QStringLiteral("the archive folder %1 holds %2 damaged: %3").arg(archive, dateText, why));
        // From here on, archive names the day's folder that dayFolder returned.
        archive = *files;
        if (!RecordingFolder(archive).days().contains(date))
            return failure(
                QStringLiteral("the archive folder %1 holds no file of %2").arg(archive, dateText));
        // The archive source always yields a result, so only the server can end the loop below
        // early.
        source = [&](int minute) { return std::optional(minuteResult(archive, date, minute)); };
    } else {
        // The server has no file of a day the exchange was closed: asking would
        // wait on minutes that never come.
        const ExchangeDay day = memberCalendar(QStringLiteral("replay")).day(date);
        // Asked before connecting, so a closed day fails without contacting the server.
        if (!day.open)
            return failure(
                QStringLiteral("the exchange was closed on %1%2: nothing to replay")
                    .arg(dateText, day.why.isEmpty() ? QString() : QStringLiteral(" (") + day.why + u')'));
        if (!scratch.isValid())
            return failure(QStringLiteral("cannot make a temporary folder: ") + scratch.errorString());
        fromServer = std::make_unique<ServerSource>(address->first, address->second, scratch.path());
        if (!fromServer->open())
            return failure(QStringLiteral("cannot reach the data server at %1: %2")
                               .arg(server, fromServer->lastError().isEmpty() ? QStringLiteral("no answer")
                                                                              : fromServer->lastError()));
        source = [&](int minute) { return fromServer->minute(date, minute); };
    }

    const auto print = [json](const MinuteResult& result) {
        for (const QString& line : replayLines(result, json))
            out(line);
    };
    // Only the archive takes this path; at speed 0 the server still goes through the loop below,
    // skipping waitFor.
    if (!archive.isEmpty() && speed == 0) {
        replayArchive(archive, date, minutes, print);
        return 0;
    }
    const SystemClock base;
    // The clock starts at --from's minute. std::max keeps the speed at least 1, so waitFor never
    // divides by zero.
    const ReplayClock clock(base, minuteStart(date, *from), std::max(speed, 1));
    for (const int minute : minutes) {
        if (speed > 0)
            waitFor(clock, minuteStart(date, minute));
        const std::optional<MinuteResult> result = source(minute);
        // Only ServerSource returns nothing, so fromServer is set whenever this branch runs.
        if (!result)
            return failure(QStringLiteral("the data server at %1 went away at %2: %3")
                               .arg(server, minuteText(minute), fromServer->lastError()));
        print(*result);
    }
    return 0;
}

} // namespace vantorel::cli
