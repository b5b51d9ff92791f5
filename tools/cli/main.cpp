// vantorel-cli: the program's snapshot code from the command line.
//   vantorel-cli decode [--json] FILE
//   vantorel-cli fetch [--json] --server HOST:PORT --out DIR [--timeout-ms N] NAME...
//   vantorel-cli grid [--json] FILE
//   vantorel-cli compare [--json] [--csv FILE] [--xlsx FILE] BUY_FILE SELL_FILE
//   vantorel-cli follow [--json] --server HOST:PORT --out DIR [--until HH:MM]
//                       [--clock-from [YYYYMMDDT]HH:MM[:SS]]
//                       [--grace SECONDS] [--any-day]
//   vantorel-cli stock [--json] --data DIR --code CODE [--date YYYYMMDD] [--until HH:MM]
//   vantorel-cli top10 [--json] [--condition 0|1] [--plus N] [--minus N] BUY SELL [BUY SELL ...]
//   vantorel-cli replay [--json] (--server HOST:PORT | --archive DIR) --date YYYYMMDD [--from HH:MM]
//                       [--until HH:MM] [--speed K]
//   vantorel-cli find [--json] --data DIR QUERY
//   vantorel-cli alerts [--json] --rules FILE --archive DIR --date YYYYMMDD
//   vantorel-cli days [--json] --code CODE [--last N] [--png FILE] [--archive DIR]
//   vantorel-cli archive [--json] [--archive FOLDER] add DIR | list | extract --date YYYYMMDD --out DIR
//   vantorel-cli calendar [--json] [--from YYYYMMDD] [--until YYYYMMDD]
//   vantorel-cli sms [--endpoint URL] [--ca-file PEM] [--json] [--] PHONE PREFIX CODE
// Before the command: --verbose writes the program's log lines (debug too) to
// standard error, --log FILE appends them to FILE.
#include "Alerts.h"
#include "Archive.h"
#include "Calendar.h"
#include "Common.h"
#include "Days.h"
#include "Find.h"
#include "Follow.h"
#include "Output.h"
#include "Replay.h"
#include "Stock.h"
#include "TopTen.h"
#include "common/Config.h"
#include "common/Error.h"
#include "common/GridText.h"
#include "common/GridWorkbook.h"
#include "common/TextGrid.h"
#include "comparison/Comparison.h"
#include "comparison/GridLoader.h"
#include "comparison/GridRoutines.h"
#include "log/LogHandler.h"
#include "members/SmsGateway.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferEngine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

using namespace vantorel;

namespace {

using cli::err;
using cli::out;

int usage() {
    err(QStringLiteral(
        "usage: vantorel-cli decode [--json] FILE\n"
        "       vantorel-cli fetch [--json] --server HOST:PORT --out DIR [--timeout-ms N] NAME...\n"
        "       vantorel-cli grid [--json] FILE\n"
        "       vantorel-cli compare [--json] [--csv FILE] [--xlsx FILE] BUY_FILE SELL_FILE\n"
        "       vantorel-cli follow [--json] --server HOST:PORT --out DIR [--until HH:MM] "
        "[--clock-from [YYYYMMDDT]HH:MM[:SS]] [--grace SECONDS] [--any-day]\n"
        "       vantorel-cli stock [--json] --data DIR --code CODE [--date YYYYMMDD] [--until HH:MM]\n"
        "       vantorel-cli top10 [--json] [--condition 0|1] [--plus N] [--minus N] "
        "BUY SELL [BUY SELL ...]\n"
        "       vantorel-cli replay [--json] (--server HOST:PORT | --archive DIR) --date YYYYMMDD "
        "[--from HH:MM] [--until HH:MM] [--speed K]\n"
        "       vantorel-cli find [--json] --data DIR QUERY\n"
        "       vantorel-cli alerts [--json] --rules FILE --archive DIR --date YYYYMMDD\n"
        "       vantorel-cli days [--json] --code CODE [--last N] [--png FILE] [--archive DIR]\n"
        "       vantorel-cli archive [--json] [--archive FOLDER] add DIR | list | extract --date YYYYMMDD "
        "--out DIR\n"
        "       vantorel-cli calendar [--json] [--from YYYYMMDD] [--until YYYYMMDD]\n"
        "       vantorel-cli sms [--endpoint URL] [--ca-file PEM] [--json] [--] PHONE PREFIX CODE\n"
        "       before any command: --verbose (the log to standard error), --log FILE (appended to FILE)"));
    return 2;
}

int decode(const QStringList& args, bool json) {
    if (args.size() != 1)
        return usage();
    TextLines lines;
    const bool ok = decodeSnapshot(args[0], lines);
    if (json) {
        const QJsonObject doc{{QStringLiteral("ok"), ok},
                              {QStringLiteral("lines"), QJsonArray::fromStringList(lines.toStringList())}};
        out(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)));
    } else {
        for (qsizetype i = 0; i < lines.size(); ++i)
            out(lines[i].toString());
    }
    return ok ? 0 : 1;
}

// The grid a load gives, the reset one when the file does not decode.
TextGrid loadGrid(const QString& path, bool* ok) {
    const std::optional<TextGrid> grid = cli::loadSnapshot(path);
    *ok = grid.has_value();
    if (grid)
        return *grid;
    TextGrid reset;
    resetGrid(reset, 4);
    return reset;
}

void printGrid(const TextGrid& grid, bool json) {
    if (json) {
        QJsonArray rows;
        for (int r = 0; r < grid.rowCount(); ++r)
            rows.append(QJsonArray::fromStringList(grid.row(r)));
        out(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("rows"), rows}}).toJson(QJsonDocument::Compact)));
        return;
    }
    out(QStringLiteral("%1 rows x %2 columns").arg(grid.rowCount()).arg(grid.columnCount()));
    for (int r = 0; r < grid.rowCount(); ++r)
        out(grid.row(r).join(QLatin1Char('\t')));
}

int grid(const QStringList& args, bool json) {
    if (args.size() != 1)
        return usage();
    bool ok = false;
    printGrid(loadGrid(args[0], &ok), json);
    return ok ? 0 : 1;
}

// The result table as the result grid's menu saves it: "CSV로 저장…" to --csv,
// "Excel로 저장…" (its sheet named as the grid's export, for the buy file's
// minute, its colours) to --xlsx.
int compare(QStringList args, bool json) {
    QString csvPath;
    QString workbookPath;
    QStringList files;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--csv") && !args.isEmpty())
            csvPath = args.takeFirst();
        else if (a == QLatin1String("--xlsx") && !args.isEmpty())
            workbookPath = args.takeFirst();
        else if (a.startsWith(QLatin1String("--")))
            return usage();
        else
            files << a;
    }
    if (files.size() != 2)
        return usage();
    bool buyOk = false;
    bool sellOk = false;
    const TextGrid buy = loadGrid(files[0], &buyOk);
    const TextGrid sell = loadGrid(files[1], &sellOk);
    const TextGrid result = cli::resultOf(buy, sell);
    if (!csvPath.isEmpty()) {
        if (const QString error = saveGridCsv(result, csvPath); !error.isEmpty()) {
            err(QStringLiteral("CSV 파일을 저장하지 못했습니다: ") + csvPath + QStringLiteral("\n") + error);
            return 1;
        }
    }
    if (!workbookPath.isEmpty()) {
        const QString error = saveGridWorkbook(
            result, exportName({QStringLiteral("결과"), stemOfFileName(QFileInfo(files[0]).fileName())}),
            [&result](int c, int r) { return CellLook(resultCellColour(result, c, r, {})); }, workbookPath);
        if (!error.isEmpty()) {
            err(QStringLiteral("Excel 파일을 저장하지 못했습니다: ") + workbookPath + QStringLiteral("\n") +
                error);
            return 1;
        }
    }
    printGrid(result, json);
    return buyOk && sellOk ? 0 : 1;
}

int fetch(QStringList args, bool json) {
    QString server;
    QString folder;
    int timeoutMs = 10000;
    QStringList names;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--server") && !args.isEmpty())
            server = args.takeFirst();
        else if (a == QLatin1String("--out") && !args.isEmpty())
            folder = args.takeFirst();
        else if (a == QLatin1String("--timeout-ms") && !args.isEmpty())
            timeoutMs = args.takeFirst().toInt();
        else if (a.startsWith(QLatin1String("--")))
            return usage();
        else
            names << a;
    }
    const auto address = cli::parseServer(server);
    if (!address || folder.isEmpty() || names.isEmpty() || timeoutMs <= 0)
        return usage();

    names.removeDuplicates();
    TransferEngine engine(address->first, address->second, folder);
    QJsonArray replies;
    // The last answer for each name, the names stored, and the names settled:
    // their answer would not change by asking again on this connection.
    QHash<QString, TransferReply> answers;
    QSet<QString> stored;
    QSet<QString> settled;
    // Names whose reply broke the connection, in the order they are asked for
    // again: each alone, once every other name has its answer, so that it
    // takes no other answer down with it.
    QStringList setAside;
    // Asked on this connection and not answered yet.
    QSet<QString> pending;
    int exitCode = -1;
    const auto finish = [&](int code) {
        if (exitCode < 0) {
            exitCode = code;
            QCoreApplication::exit(code);
        }
    };
    const auto askNext = [&] {
        if (!engine.isConnected())
            return;
        for (const QString& name : std::as_const(names)) {
            if (!settled.contains(name) && !setAside.contains(name) && !pending.contains(name) &&
                engine.request(name))
                pending.insert(name);
        }
        if (!pending.isEmpty())
            return;
        for (qsizetype i = 0; i < setAside.size(); ++i) {
            if (settled.contains(setAside[i]))
                continue;
            const QString name = setAside.takeAt(i);
            setAside << name;
            if (engine.request(name))
                pending.insert(name);
            return;
        }
    };
    // Every name without its answer: first, and again after a reconnect.
    QObject::connect(&engine, &TransferEngine::connected, askNext);
    QObject::connect(&engine, &TransferEngine::connectionLost, [&] { pending.clear(); });
    QObject::connect(&engine, &TransferEngine::replyHandled, [&](const TransferReply& reply) {
        // A stray header answers nothing.
        if (reply.outcome == TransferReply::Outcome::UnknownHeader)
            return;
        if (reply.outcome == TransferReply::Outcome::Stored)
            stored.insert(reply.name);
        const QString asked = reply.requested.isEmpty() ? reply.name : reply.requested;
        pending.remove(asked);
        if (names.contains(asked)) {
            answers.insert(asked, reply);
            // A reply cut off with its connection is asked for again once it is back.
            if (reply.outcome != TransferReply::Outcome::Failed || engine.isConnected())
                settled.insert(asked);
            if (reply.brokeConnection && !setAside.contains(asked))
                setAside << asked;
        }
        const QString name = reply.name.isEmpty() ? reply.requested : reply.name;
        if (json) {
            replies.append(QJsonObject{{QStringLiteral("name"), name},
                                       {QStringLiteral("outcome"), cli::outcomeName(reply.outcome)},
                                       {QStringLiteral("bytes"), reply.bytes}});
        } else {
            out(QStringLiteral("%1 %2 %3").arg(cli::outcomeName(reply.outcome), name).arg(reply.bytes));
        }
        if (settled.size() == names.size())
            finish(
                std::all_of(names.begin(), names.end(), [&](const QString& n) { return stored.contains(n); })
                    ? 0
                    : 1);
        else
            askNext();
    });
    QObject::connect(&engine, &TransferEngine::notice, [](const QString& text) { err(text); });
    QObject::connect(&engine, &TransferEngine::startFailed, [&](const QString& text) {
        err(QStringLiteral("cannot connect to %1: %2").arg(server, text));
        finish(1);
    });
    QTimer::singleShot(timeoutMs, [&] {
        err(QStringLiteral("timed out with %1 of %2 names answered").arg(settled.size()).arg(names.size()));
        finish(1);
    });
    engine.start();
    const int code = QCoreApplication::exec();
    engine.stop();
    for (const QString& name : std::as_const(names)) {
        if (stored.contains(name))
            continue;
        const auto answer = answers.constFind(name);
        QString why =
            answer == answers.cend() ? QStringLiteral("no answer") : cli::outcomeName(answer->outcome);
        // Its request was answered with another file (a stream out of step
        // after a reply cut off, say): that one was stored, this one was not.
        if (answer != answers.cend() && answer->outcome == TransferReply::Outcome::Stored)
            why = QStringLiteral("answered with %1").arg(answer->name);
        if (answer != answers.cend() && !answer->refusal.isEmpty())
            why += QStringLiteral(": ") + answer->refusal;
        err(QStringLiteral("not stored: %1 (%2)").arg(name, why));
    }
    if (json)
        out(QString::fromUtf8(QJsonDocument(replies).toJson(QJsonDocument::Compact)));
    return code;
}

// A mistake in the sms command's arguments: like any failure of it, exit 1.
int smsUsageError(const QString& text) {
    err(QStringLiteral("vantorel-cli sms: ") + text);
    err(QStringLiteral(
        "usage: vantorel-cli sms [--endpoint URL] [--ca-file PEM] [--json] [--] PHONE PREFIX CODE"));
    return 1;
}

// Sends PREFIX + CODE to PHONE as the member windows do, with the build's key,
// secret and sender. Options come before the three values (or end at "--"), so
// that a PREFIX may itself begin with "--".
int sms(QStringList args, bool json) {
    SmsConfig config = Config::fromBuild().sms;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--endpoint") || a == QLatin1String("--ca-file")) {
            if (args.isEmpty())
                return smsUsageError(a + QStringLiteral(" wants a value"));
            (a == QLatin1String("--endpoint") ? config.url : config.caFile) = args.takeFirst();
        } else {
            return smsUsageError(QStringLiteral("unknown option ") + a);
        }
    }
    if (args.size() != 3)
        return smsUsageError(QStringLiteral("wants PHONE PREFIX CODE, got %1 values").arg(args.size()));
    // The request carries the signed key: never in the clear.
    if (QUrl(config.url).scheme() != QLatin1String("https"))
        return smsUsageError(QStringLiteral("the endpoint must be an https:// address: ") + config.url);
    const SystemClock clock;
    try {
        sendSms(config, clock, args[0], args[2], args[1]);
    } catch (const Error& e) {
        if (json)
            out(QString::fromUtf8(
                QJsonDocument(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), e.text()}})
                    .toJson(QJsonDocument::Compact)));
        else
            err(QStringLiteral("SMS 전송 실패: ") + e.text());
        return 1;
    }
    out(json ? QStringLiteral("{\"ok\":true}") : QStringLiteral("sent"));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
#ifdef _WIN32
    // The output is the same bytes as on Linux: lines end in "\n", never "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    // Only a picture needs the GUI's fonts; it is drawn offscreen, without a display.
    const QStringList raw = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    const bool picture = raw.contains(QStringLiteral("days")) && raw.contains(QStringLiteral("--png"));
    if (picture && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app = picture ? std::make_unique<QGuiApplication>(argc, argv)
                                                          : std::make_unique<QCoreApplication>(argc, argv);
    // The program's name names the member's folders: "archive" and "days"
    // without --archive find the days kept where the program keeps them.
    QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
    QStringList args = QCoreApplication::arguments().mid(1);
    // The log's options come before the command.
    bool verbose = false;
    QString logPath;
    while (!args.isEmpty()) {
        if (args.first() == QLatin1String("--verbose")) {
            verbose = true;
            args.removeFirst();
        } else if (args.first() == QLatin1String("--log") && args.size() > 1) {
            logPath = args.at(1);
            args.remove(0, 2);
        } else {
            break;
        }
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> logStream(nullptr, std::fclose);
    if (!logPath.isEmpty()) {
        logStream.reset(std::fopen(QFile::encodeName(logPath).constData(), "ab"));
        if (!logStream) {
            err(QStringLiteral("cannot write the log to %1: %2")
                    .arg(logPath, QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
    }
    if (verbose || logStream)
        QLoggingCategory::setFilterRules(QStringLiteral("vantorel.*.debug=true"));
    installLogHandler({nullptr, verbose, logStream.get()});
    const auto stopLog = qScopeGuard([] { removeLogHandler(); });
    // "sms" reads its own arguments, where "--json" may be a value; a "--json"
    // before the command counts for it as for the others.
    const qsizetype smsAt = args.indexOf(QStringLiteral("sms"));
    if (smsAt >= 0 && args.mid(0, smsAt).count(QStringLiteral("--json")) == smsAt)
        return sms(args.mid(smsAt + 1), smsAt > 0);
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("decode"))
        return decode(args, json);
    if (command == QLatin1String("fetch"))
        return fetch(args, json);
    if (command == QLatin1String("grid"))
        return grid(args, json);
    if (command == QLatin1String("compare"))
        return compare(args, json);
    if (command == QLatin1String("follow"))
        return cli::follow(args, json);
    if (command == QLatin1String("stock"))
        return cli::stock(args, json);
    if (command == QLatin1String("top10"))
        return cli::topTen(args, json);
    if (command == QLatin1String("replay"))
        return cli::replay(args, json);
    if (command == QLatin1String("find"))
        return cli::find(args, json);
    if (command == QLatin1String("alerts"))
        return cli::alerts(args, json);
    if (command == QLatin1String("days"))
        return cli::days(args, json);
    if (command == QLatin1String("archive"))
        return cli::archive(args, json);
    if (command == QLatin1String("calendar"))
        return cli::calendar(args, json);
    return usage();
}
