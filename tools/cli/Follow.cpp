#include "Follow.h"

#include "Common.h"
#include "Output.h"
#include "common/Clock.h"
#include "common/ExchangeCalendar.h"
#include "common/QuitOnSignal.h"
#include "snapshots/DownloadPlan.h"
#include "snapshots/DownloadScheduler.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace vantorel::cli {

namespace {

// How long past --until a follower whose day is not complete waits for its
// missing minutes, or for the data server to come back, before it gives up.
constexpr int kGraceSeconds = 60;

int failure(const QString& text) {
    err(QStringLiteral("vantorel-cli follow: ") + text);
    return 1;
}

int usageError(const QString& text) {
    failure(text);
    err(QStringLiteral("usage: vantorel-cli follow --server HOST:PORT --out DIR [--until HH:MM] "
                       "[--clock-from [YYYYMMDDT]HH:MM[:SS]] [--grace SECONDS] [--any-day] [--json]"));
    return 1;
}

} // namespace

int follow(QStringList args, bool json) {
    QString server;
    QString folder;
    QString until = QStringLiteral("15:21");
    QString clockFrom;
    QString grace = QString::number(kGraceSeconds);
    const bool anyDay = args.removeAll(QStringLiteral("--any-day")) > 0;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        QString* value = a == QLatin1String("--server")       ? &server
                         : a == QLatin1String("--out")        ? &folder
                         : a == QLatin1String("--until")      ? &until
                         : a == QLatin1String("--clock-from") ? &clockFrom
                         : a == QLatin1String("--grace")      ? &grace
                                                              : nullptr;
        if (!value)
            return usageError(QStringLiteral("unknown argument ") + a);
        if (args.isEmpty())
            return usageError(a + QStringLiteral(" wants a value"));
        *value = args.takeFirst();
    }
    const auto address = parseServer(server);
    if (!address)
        return usageError(QStringLiteral("--server wants HOST:PORT"));
    if (folder.isEmpty())
        return usageError(QStringLiteral("--out wants a folder"));

    std::unique_ptr<Clock> clock;
    if (clockFrom.isEmpty()) {
        clock = std::make_unique<SystemClock>();
    } else {
        // A time of today, or of another day: "YYYYMMDDTHH:MM[:SS]".
        const qsizetype t = clockFrom.indexOf(u'T');
        const QDate day = t < 0 ? SystemClock().now().date()
                                : QDate::fromString(clockFrom.left(t), QStringLiteral("yyyyMMdd"));
        const std::optional<QDateTime> start =
            day.isValid() && (t < 0 || t == 8) ? timeOfDay(clockFrom.mid(t + 1), day) : std::nullopt;
        if (!start)
            return usageError(QStringLiteral("--clock-from wants [YYYYMMDDT]HH:MM[:SS]"));
        clock = std::make_unique<ShiftedClock>(*start);
    }
    const std::optional<QDateTime> end = timeOfDay(until, clock->now().date());
    if (!end || until.size() != 5)
        return usageError(QStringLiteral("--until wants HH:MM"));
    bool graceOk = false;
    const qint64 graceMs = grace.toLongLong(&graceOk) * 1000;
    if (!graceOk || graceMs < 0)
        return usageError(QStringLiteral("--grace wants a number of seconds"));

    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
        return failure(QStringLiteral("cannot write into the folder ") + folder);

    // A day the exchange is closed publishes nothing: said at once, unless
    // --any-day follows it as an open day.
    const QDate today = clock->now().date();
    ExchangeCalendar calendar = memberCalendar(QStringLiteral("follow"));
    const ExchangeDay atExchange = calendar.day(today);
    if (!atExchange.open && !anyDay) {
        const QString day = today.toString(QStringLiteral("yyyyMMdd"));
        if (json)
            out(orderedJson({{QStringLiteral("event"), QStringLiteral("closed")},
                             {QStringLiteral("date"), day},
                             {QStringLiteral("why"), atExchange.why}}));
        else
            out(QStringLiteral(
                    "closed: the exchange is closed on %1%2; nothing to follow (--any-day follows it anyway)")
                    .arg(day, atExchange.why.isEmpty() ? QString()
                                                       : QStringLiteral(" (") + atExchange.why + u')'));
        return 0;
    }
    if (!atExchange.open)
        calendar.read(today.toString(Qt::ISODate) + QStringLiteral(" open"), {}, nullptr);
    const QTime opening = calendar.day(today).opening;

    TransferEngine engine(address->first, address->second, folder);
    bool down = false;
    DownloadScheduler scheduler(*clock, calendar, folder,
                                [&](const QString& name) { return engine.request(name); });
    QObject::connect(&scheduler.backlogTimer(), &QTimer::timeout, &scheduler,
                     &DownloadScheduler::backlogPass);
    QObject::connect(&scheduler.clockTimer(), &QTimer::timeout, &scheduler, &DownloadScheduler::clockPass);
    QObject::connect(&engine, &TransferEngine::replyHandled, &scheduler, &DownloadScheduler::replyHandled);

    // The day follow answers for: every minute from the opening (09:00, or
    // later on a late opening) to the one before --until.
    QStringList day = backlogStems(end->addSecs(-60));
    day.removeIf(
        [&](const QString& stem) { return stem.right(4) < opening.toString(QStringLiteral("HHmm")); });
    const QDir outFolder(folder);
    const auto isIn = [&](const QString& name) { return QFileInfo::exists(outFolder.filePath(name)); };
    const auto missingMinutes = [&] {
        QStringList missing;
        for (const QString& stem : day) {
            if (!isIn(buyFileName(stem)) || !isIn(sellFileName(stem)))
                missing << stem.right(4);
        }
        return missing;
    };
    const auto mayStillCome = [&] {
        return std::any_of(day.begin(), day.end(), [&](const QString& stem) {
            return scheduler.mayStillArrive(buyFileName(stem)) ||
                   scheduler.mayStillArrive(sellFileName(stem));
        });
    };
    // A follower started after --until gives its backlog the grace too.
    const QDateTime graceFrom = std::max(*end, clock->now());
    bool ended = false;
    const auto endWith = [&](const QStringList& missing) {
        ended = true;
        if (json)
            out(orderedJson({{QStringLiteral("event"), QStringLiteral("end")},
                             {QStringLiteral("missing"), QJsonArray::fromStringList(missing)}}));
        else
            out(missing.isEmpty() ? QStringLiteral("end: every minute is in")
                                  : QStringLiteral("end: missing ") + missing.join(QLatin1Char(' ')));
        QCoreApplication::exit(missing.isEmpty() ? 0 : 1);
    };
    const auto endIfDone = [&] {
        // At --until, once the day is complete; otherwise once nothing missing
        // will be asked for again, or the grace is over. While the server is
        // away it is waited for the grace, unless the day is complete anyway.
        const QDateTime now = clock->now();
        if (ended || now < *end || !scheduler.backlogHasRun())
            return;
        const QStringList missing = missingMinutes();
        if (missing.isEmpty()) {
            endWith(missing);
        } else if (down && end->msecsTo(now) > graceMs) {
            // Between a connection given up for a reply and the next, the server is not away.
            if (engine.serverAway())
                err(QStringLiteral(
                        "vantorel-cli follow: the data server did not come back by %1; the day in %2 is "
                        "incomplete")
                        .arg(now.toString(QStringLiteral("HH:mm:ss")), folder));
            endWith(missing);
        } else if (!down && (!mayStillCome() || graceFrom.msecsTo(now) > graceMs)) {
            endWith(missing);
        }
    };
    const auto event = [&](const QString& name, const QString& key, const QJsonValue& value,
                           const QString& text) {
        if (json)
            out(orderedJson({{QStringLiteral("event"), name}, {key, value}}));
        else
            out(text);
    };
    QObject::connect(&engine, &TransferEngine::connected, [&] {
        down = false;
        event(QStringLiteral("connected"), QStringLiteral("server"), server,
              QStringLiteral("connected to ") + server);
        scheduler.connectionOpened();
    });
    QObject::connect(&engine, &TransferEngine::connectionLost, [&](const QString& reason) {
        down = true;
        event(QStringLiteral("lost"), QStringLiteral("reason"), reason, QStringLiteral("lost: ") + reason);
        scheduler.connectionLost();
    });
    QObject::connect(&engine, &TransferEngine::retryScheduled, [&](int delayMs) {
        event(QStringLiteral("retry"), QStringLiteral("delayMs"), delayMs,
              QStringLiteral("retry in %1 ms").arg(delayMs));
    });
    // A minute not published yet is asked for again and again: it is said
    // missing once, not at every answer.
    QSet<QString> saidMissing;
    QObject::connect(&engine, &TransferEngine::replyHandled, [&](const TransferReply& reply) {
        // A header no one knows answers no request.
        if (reply.outcome == TransferReply::Outcome::UnknownHeader)
            return;
        const QString name = reply.name.isEmpty() ? reply.requested : reply.name;
        const bool missing = reply.outcome == TransferReply::Outcome::ServerError;
        const bool again = missing && saidMissing.contains(name);
        if (missing)
            saidMissing.insert(name);
        else
            saidMissing.remove(name);
        if (!again) {
            const QString outcome = outcomeName(reply.outcome);
            if (json)
                out(orderedJson({{QStringLiteral("name"), name},
                                 {QStringLiteral("outcome"), outcome},
                                 {QStringLiteral("bytes"), reply.bytes}}));
            else
                out(QStringLiteral("%1 %2 %3").arg(outcome, name).arg(reply.bytes));
        }
        endIfDone();
    });
    QObject::connect(&engine, &TransferEngine::notice, [](const QString& text) { err(text); });

    QTimer endCheck;
    endCheck.setInterval(100);
    QObject::connect(&endCheck, &QTimer::timeout, endIfDone);
    // SIGINT and SIGTERM (Ctrl+C and the console's close on Windows) end the
    // event loop, so that the engine is stopped and no part file is left behind.
    const QuitOnSignal quitOnSignal;

    engine.start();
    scheduler.start();
    endCheck.start();
    const int code = QCoreApplication::exec();
    engine.stop();
    return code;
}

} // namespace vantorel::cli
