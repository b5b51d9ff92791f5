/*
 * Helpers shared by the cli commands: loading snapshot files into grids, building a minute's
 * result table from a buy file and a sell file, naming transfer outcomes, parsing HOST:PORT,
 * writing JSON with members in a chosen order, and loading the exchange calendar with the member's
 * corrections. readGrid is the one decode path under both loadSnapshot and minuteResult; the first
 * reports a failure on standard error, while the second records it in MinuteResult::skipped for
 * its caller to judge.
 */
#include "Common.h"

#include "Output.h"
#include "common/ProgramFolder.h"
#include "comparison/Comparison.h"
#include "comparison/GridLoader.h"
#include "comparison/GridRoutines.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace vantorel::cli {

namespace {

// The grid a load gives, or nothing with the reason in the buffer's last line.
std::optional<TextGrid> readGrid(const QString& path, TextLines& lines) {
    if (!decodeSnapshot(path, lines))
        return std::nullopt;
    TextGrid grid;
    resetGrid(grid, 4);
    loadGridFromLines(grid, lines);
    return grid;
}

} // namespace

std::optional<TextGrid> loadSnapshot(const QString& path) {
    TextLines lines;
    std::optional<TextGrid> grid = readGrid(path, lines);
    if (!grid)
        err(lines.last().toString());
    return grid;
}

// The comparison fills a freshly reset grid and the rows are sorted only afterwards, so callers
// always get them in that order.
TextGrid resultOf(const TextGrid& buy, const TextGrid& sell) {
    TextGrid result;
    resetGrid(result, 2);
    compareSnapshots(buy, sell, result);
    sortRowsDescending(result, 4);
    return result;
}

// Minute 930 asks for the files of 09:30; the buy file is checked before the sell file and the
// first failure ends the search, so skipped names one file.
MinuteResult minuteResult(const QString& folder, const QDate& date, int minute) {
    MinuteResult out;
    out.minute = minute;
    const QString stem = slotStem(QDateTime(date, QTime(minute / 100, minute % 100)));
    const QDir dir(folder);
    std::optional<TextGrid> sides[2];
    const QString names[2] = {buyFileName(stem), sellFileName(stem)};
    for (int side = 0; side < 2; ++side) {
        const QString path = dir.filePath(names[side]);
        const QFileInfo info(path);
        if (!info.isFile()) {
            // The alerts command stays quiet on skipped texts ending in " is missing", so other
            // code relies on this wording.
            out.skipped = names[side] + QStringLiteral(" is missing");
            return out;
        }
        // A file no snapshot could be is not read whole into memory.
        if (info.size() > kLongestSnapshotFile) {
            out.skipped = names[side] + QStringLiteral(" is longer than %1 bytes").arg(kLongestSnapshotFile);
            return out;
        }
        TextLines lines;
        sides[side] = readGrid(path, lines);
        if (!sides[side]) {
            out.skipped = names[side] + QStringLiteral(" does not decode: ") + lines.last().toString();
            return out;
        }
    }
    out.result = resultOf(*sides[0], *sides[1]);
    return out;
}

QString outcomeName(TransferReply::Outcome outcome) {
    switch (outcome) {
    case TransferReply::Outcome::Stored:
        return QStringLiteral("stored");
    case TransferReply::Outcome::ServerError:
        return QStringLiteral("error");
    case TransferReply::Outcome::UnknownHeader:
        return QStringLiteral("ignored");
    case TransferReply::Outcome::Refused:
        return QStringLiteral("refused");
    case TransferReply::Outcome::Failed:
        break;
    }
    // Failed and any value outside the listed ones both give failed.
    return QStringLiteral("failed");
}

std::optional<std::pair<QString, quint16>> parseServer(const QString& text) {
    // The last colon splits, so the host may itself hold colons; a colon at the start leaves an
    // empty host and is refused, as is a port that is empty, not a number, 0 or above 65535. For
    // example, host:8080 gives (host, 8080).
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint port = colon > 0 ? text.mid(colon + 1).toUInt(&ok) : 0;
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return std::make_pair(text.left(colon), quint16(port));
}

QString orderedJson(const std::vector<std::pair<QString, QJsonValue>>& members) {
    QStringList parts;
    for (const auto& [key, value] : members) {
        // A one-element array writes the value, strings escaped, as JSON does.
        const QString element =
            QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
        const QString name = QString::fromUtf8(QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact));
        // Dropping the first and last character removes the array's brackets: key a and value 5
        // become "a":5, so the object reads {"a":5}.
        parts << name.mid(1, name.size() - 2) + QLatin1Char(':') + element.mid(1, element.size() - 2);
    }
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

ExchangeCalendar memberCalendar(const QString& command) {
    QStringList problems;
    ExchangeCalendar calendar =
        ExchangeCalendar::withCorrections(ProgramFolder::ofExecutable().calendarFile(), &problems);
    for (const QString& problem : std::as_const(problems))
        err(QStringLiteral("vantorel-cli %1: %2").arg(command, problem));
    return calendar;
}

} // namespace vantorel::cli
