/*
 * Implements the archive command's add, list and extract subcommands over a folder of kept days,
 * plus dayFolder, which other commands use to reach one day's snapshot files. archive takes an
 * optional --archive FOLDER from anywhere in the arguments, defaulting to the program folder's
 * archive folder, then dispatches. add gives a follow folder's snapshot files to a
 * DayArchiveWriter in day, minute, side order with the index deferred, writes the index once, then
 * reports each day using the archive's own totals. Failures go to standard error; add and extract
 * then return 1, while list returns 0 once the folder exists.
 */
#include "Archive.h"

#include "Common.h"
#include "Output.h"
#include "archive/DayArchive.h"
#include "archive/DayArchiveWriter.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace vantorel::cli {

namespace {

// Shown by bad on every error, so all three forms appear whichever subcommand failed.
const QString kUsage = QStringLiteral("usage: vantorel-cli archive [--json] [--archive FOLDER] add DIR\n"
                                      "       vantorel-cli archive [--json] [--archive FOLDER] list\n"
                                      "       vantorel-cli archive [--json] [--archive FOLDER] extract "
                                      "--date YYYYMMDD --out DIR");

int bad(const QString& text) {
    err(QStringLiteral("vantorel-cli archive: ") + text);
    err(kUsage);
    return 1;
}

QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

// The snapshot files of a `follow` folder, by day, in time order.
int add(const QString& folder, const QString& from, bool json) {
    // Only the source folder is checked here; the archive folder is not.
    if (!QFileInfo(from).isDir())
        return bad(QStringLiteral("add wants a folder that exists: ") + from);
    DayArchiveWriter writer(folder);
    QString why;
    if (!writer.open(&why)) {
        err(why);
        return 1;
    }
    // (day, minute, side) orders the files as the day went.
    std::map<std::tuple<QDate, QString, QString>, QString> files;
    for (const QFileInfo& info : QDir(from).entryInfoList(QDir::Files, QDir::Name)) {
        const QString name = info.fileName();
        // A snapshot name here is 18 characters, starts with B or S and ends in .dat; characters 1
        // to 8 must parse as a day, characters 10 to 13 become the minute key and the first letter
        // the side.
        const bool snapshot =
            name.size() == 18 && (name[0] == u'B' || name[0] == u'S') && name.endsWith(u".dat");
        const QDate day = snapshot ? QDate::fromString(name.mid(1, 8), QStringLiteral("yyyyMMdd")) : QDate();
        if (!day.isValid()) {
            err(QStringLiteral("ignored %1: not a snapshot file").arg(name));
            continue;
        }
        // emplace keeps the first path for a key, and the map's ordering is what makes the files
        // reach the writer day by day, minute by minute, side by side.
        files.emplace(std::tuple(day, name.mid(10, 4), name.left(1)), info.filePath());
    }
    std::map<QDate, int> added;
    bool failed = false;
    for (const auto& [key, path] : files) {
        // Later defers the index so it is written once at the end rather than per file; a failed
        // file is skipped and the rest still go in.
        if (!writer.addFile(path, &why, DayArchiveWriter::IndexWrite::Later)) {
            err(QStringLiteral("skipped ") + why);
            failed = true;
            continue;
        }
        ++added[std::get<0>(key)];
    }
    // Runs even after failed adds, so the files that did go in are indexed.
    if (!writer.writeIndex(&why)) {
        err(why);
        failed = true;
    }
    // The reported totals are read back from the archive, so they include files kept before this
    // run; a day missing from that list shows a default-constructed KeptDay.
    std::map<QDate, KeptDay> sizes;
    for (const KeptDay& day : DayArchive(folder).keptDays())
        sizes[day.date] = day;
    for (const auto& [day, count] : added) {
        const KeptDay kept = sizes[day];
        if (json)
            out(orderedJson({{QStringLiteral("date"), dayText(day)},
                             {QStringLiteral("added"), count},
                             {QStringLiteral("files"), kept.files},
                             {QStringLiteral("bytes"), kept.bytes}}));
        else
            out(QStringLiteral("%1 added %2, %3 files kept, %4 bytes")
                    .arg(dayText(day))
                    .arg(count)
                    .arg(kept.files)
                    .arg(kept.bytes));
    }
    // Any skipped file or failed index write makes the exit code 1, though the days that went in
    // are still reported.
    return failed ? 1 : 0;
}

// Prints the kept days first, then names damaged ones on standard error; damage does not change
// the exit code.
int list(const QString& folder, bool json) {
    if (!QFileInfo(folder).isDir())
        return bad(QStringLiteral("the archive folder does not exist: ") + folder);
    QStringList problems;
    for (const KeptDay& day : DayArchive(folder).keptDays(&problems)) {
        if (json)
            out(orderedJson({{QStringLiteral("date"), dayText(day.date)},
                             {QStringLiteral("files"), day.files},
                             {QStringLiteral("bytes"), day.bytes}}));
        else
            out(QStringLiteral("%1 %2 files %3 bytes").arg(dayText(day.date)).arg(day.files).arg(day.bytes));
    }
    for (const QString& problem : std::as_const(problems))
        err(QStringLiteral("damaged ") + problem);
    return 0;
}

int extract(const QString& folder, QStringList args, bool json) {
    QString dateText;
    QString target;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        QString* value = a == QLatin1String("--date")  ? &dateText
                         : a == QLatin1String("--out") ? &target
                                                       : nullptr;
        if (!value)
            return bad(QStringLiteral("unknown argument ") + a);
        if (args.isEmpty())
            return bad(a + QStringLiteral(" wants a value"));
        *value = args.takeFirst();
    }
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyyMMdd"));
    if (dateText.size() != 8 || !date.isValid())
        return bad(QStringLiteral("--date wants YYYYMMDD"));
    if (target.isEmpty())
        return bad(QStringLiteral("--out wants a folder"));
    QStringList problems;
    // Problems do not stop the report: the count of files written is printed even when some
    // failed, and the exit code is then 1.
    const QStringList written = DayArchive(folder).extractDay(date, target, &problems);
    for (const QString& problem : std::as_const(problems))
        err(problem);
    if (json)
        out(orderedJson({{QStringLiteral("date"), dateText}, {QStringLiteral("files"), written.size()}}));
    else
        out(QStringLiteral("%1 %2 files written to %3").arg(dateText).arg(written.size()).arg(target));
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int archive(QStringList args, bool json) {
    QString folder = ProgramFolder::ofExecutable().archiveFolder();
    // --archive and its value are removed wherever they stand before the subcommand is read, so
    // add DIR --archive X works; only the first occurrence is taken.
    if (const qsizetype at = args.indexOf(QStringLiteral("--archive")); at >= 0) {
        if (at + 1 >= args.size())
            return bad(QStringLiteral("--archive wants a folder"));
        folder = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.isEmpty())
        return bad(QStringLiteral("wants add, list or extract"));
    const QString command = args.takeFirst();
    if (command == QLatin1String("add")) {
        if (args.size() != 1)
            return bad(QStringLiteral("add wants one folder"));
        return add(folder, args[0], json);
    }
    if (command == QLatin1String("list")) {
        if (!args.isEmpty())
            return bad(QStringLiteral("list takes no more arguments"));
        return list(folder, json);
    }
    if (command == QLatin1String("extract"))
        return extract(folder, args, json);
    return bad(QStringLiteral("unknown command ") + command);
}

// The day's index file decides: without it the folder is returned as it is, with no check that the
// day's files are there.
std::optional<QString> dayFolder(const QString& folder, const QDate& date,
                                 std::unique_ptr<QTemporaryDir>& scratch, QString* why) {
    if (!QFileInfo::exists(QDir(folder).filePath(DayArchive::indexFileName(date))))
        return folder;
    // Replaces whatever scratch held; the returned path is usable only while the caller keeps
    // scratch alive.
    scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid()) {
        *why = QStringLiteral("cannot make a temporary folder: ") + scratch->errorString();
        return std::nullopt;
    }
    QStringList problems;
    // The list of written files is not needed here; any problem at all makes the day count as
    // damaged.
    DayArchive(folder).extractDay(date, scratch->path(), &problems);
    if (!problems.isEmpty()) {
        *why = problems.join(QStringLiteral("; "));
        return std::nullopt;
    }
    return scratch->path();
}

} // namespace vantorel::cli
