/*
 * Runs the alerts command: it parses the flags, reads the watch list, feeds result tables to an
 * AlertEngine and prints each alert it returns as a text line or a JSON object. With --date,
 * dayFolder yields the day's files, either the given folder itself or a scratch copy extracted
 * from it, and one engine is fed every minute from 0000 to 2359 in order. With --from and --until
 * the work goes to tryKeptDays, whose callback prints each day's alerts with the day in front. Bad
 * arguments, an unusable watch list and a damaged kept day return 1; skipped minutes and days are
 * only reported.
 */
#include "Alerts.h"

#include "Archive.h"
#include "Common.h"
#include "Output.h"
#include "watch/AlertEngine.h"
#include "watch/KeptDayAlerts.h"
#include "watch/WatchRules.h"

#include <QDate>
#include <QFileInfo>

namespace vantorel::cli {

namespace {

// Prints the complaint and the usage and returns 1, so each check can end with return bad(...).
int bad(const QString& text) {
    err(QStringLiteral("vantorel-cli alerts: ") + text);
    err(QStringLiteral("usage: vantorel-cli alerts [--json] --rules FILE --archive DIR --date YYYYMMDD\n"
                       "       vantorel-cli alerts [--json] --rules FILE --archive DIR --from YYYYMMDD "
                       "--until YYYYMMDD"));
    return 1;
}

// Turns an hour × 100 + minute value into four zero-padded digits: 930 gives 0930, 5 gives 0005.
QString minuteText(int minute) {
    return QStringLiteral("%1%2")
        .arg(minute / 100, 2, 10, QLatin1Char('0'))
        .arg(minute % 100, 2, 10, QLatin1Char('0'));
}

// Gives nothing for an empty or malformed text; on top of QDate's own parsing, the text must be
// exactly eight characters.
std::optional<QDate> dayOf(const QString& text) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return text.size() == 8 && date.isValid() ? std::optional(date) : std::nullopt;
}

// One alert as a line: the day first when the run covers several.
void print(const Alert& alert, const QDate& day, bool json) {
    // The single-day run passes an invalid QDate, which leaves the date out of both forms.
    const QString date = day.isValid() ? day.toString(QStringLiteral("yyyyMMdd")) : QString();
    if (json) {
        std::vector<std::pair<QString, QJsonValue>> members;
        if (day.isValid())
            members.push_back({QStringLiteral("date"), date});
        // Members go in after the optional date, so orderedJson keeps the order date, minute,
        // code, rule, value; the stock's name appears only in the text form.
        members.insert(members.end(), {{QStringLiteral("minute"), minuteText(alert.minute)},
                                       {QStringLiteral("code"), alert.code},
                                       {QStringLiteral("rule"), ruleName(alert.rule.kind)},
                                       {QStringLiteral("value"), alert.value}});
        out(orderedJson(members));
        return;
    }
    // Text form is [date ]minute code rule value name, where the rule shows its value in
    // parentheses only for kinds that WatchRule::hasValue accepts.
    out((day.isValid() ? date + QLatin1Char(' ') : QString()) +
        QStringLiteral("%1 %2 %3 %4 %5")
            .arg(minuteText(alert.minute), alert.code,
                 ruleName(alert.rule.kind) + (WatchRule::hasValue(alert.rule.kind)
                                                  ? QStringLiteral("(%1)").arg(alert.rule.value)
                                                  : QString()))
            .arg(alert.value)
            .arg(alert.name));
}

} // namespace

int alerts(QStringList args, bool json) {
    QString rulesPath;
    QString folder;
    QString dateText;
    QString fromText;
    QString untilText;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // Each known flag picks the string it fills; a repeated flag keeps its last value, and
        // anything else is an unknown argument.
        QString* value = a == QLatin1String("--rules")     ? &rulesPath
                         : a == QLatin1String("--archive") ? &folder
                         : a == QLatin1String("--date")    ? &dateText
                         : a == QLatin1String("--from")    ? &fromText
                         : a == QLatin1String("--until")   ? &untilText
                                                           : nullptr;
        if (!value)
            return bad(QStringLiteral("unknown argument ") + a);
        // A flag with nothing after it is refused rather than left empty.
        if (args.isEmpty())
            return bad(a + QStringLiteral(" wants a value"));
        *value = args.takeFirst();
    }
    if (rulesPath.isEmpty())
        return bad(QStringLiteral("--rules wants the watch list's file"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return bad(QStringLiteral("--archive wants a folder that exists"));
    const bool manyDays = !fromText.isEmpty() || !untilText.isEmpty();
    // Either range flag makes this a range run, and exactly one of range or --date must be given:
    // both or neither fail here, while only one of --from and --until passes here and fails below
    // because the other's empty text does not parse.
    if (manyDays == !dateText.isEmpty())
        return bad(QStringLiteral("wants either --date or --from and --until"));
    const std::optional<QDate> date = dayOf(dateText);
    const std::optional<QDate> from = dayOf(fromText);
    const std::optional<QDate> until = dayOf(untilText);
    if (!manyDays && !date)
        return bad(QStringLiteral("--date wants YYYYMMDD"));
    if (manyDays && (!from || !until))
        return bad(QStringLiteral("--from and --until want YYYYMMDD"));
    // Equal days are allowed and make a one-day range.
    if (manyDays && *from > *until)
        return bad(QStringLiteral("--from is after --until"));
    QString error;
    const std::optional<QList<WatchedStock>> stocks = readWatchListFile(rulesPath, &error);
    if (!stocks)
        return bad(QStringLiteral("cannot use %1: %2").arg(rulesPath, error));

    if (manyDays) {
        // The days kept in the range, from each day's index.
        const KeptDaysHistory history = tryKeptDays(DayArchive(folder), *stocks, *from, *until,
                                                    [json](const QDate& day, const QList<Alert>& alerts) {
                                                        for (const Alert& alert : alerts)
                                                            print(alert, day, json);
                                                    });
        // Days that could not be used are reported but do not change the exit code.
        for (const QString& problem : history.problems)
            err(QStringLiteral("skipped ") + problem);
        return 0;
    }

    // Owns the scratch folder when the day is extracted from the archive; it must live through the
    // minute loop, since folder then points inside it.
    std::unique_ptr<QTemporaryDir> keptDay;
    QString why;
    const std::optional<QString> files = dayFolder(folder, *date, keptDay, &why);
    if (!files) {
        err(QStringLiteral("vantorel-cli alerts: the archive folder %1 holds %2 damaged: %3")
                .arg(folder, dateText, why));
        return 1;
    }
    folder = *files;
    // Every minute of the day whose two files are there, in time order; "previous"
    // is the last minute that had a result.
    AlertEngine engine;
    for (int hour = 0; hour < 24; ++hour) {
        for (int m = 0; m < 60; ++m) {
            // hour 9 and m 30 give minute 930, the form minuteResult and minuteText use.
            const MinuteResult minute = minuteResult(folder, *date, hour * 100 + m);
            if (!minute.result) {
                // A minute that is simply not there is no news; one that is broken is.
                if (!minute.skipped.endsWith(QLatin1String(" is missing")))
                    err(QStringLiteral("skipped %1: %2").arg(minuteText(minute.minute), minute.skipped));
                continue;
            }
            // An invalid QDate keeps the date off each line, since only one day is covered.
            for (const Alert& alert : engine.feed(*stocks, *minute.result, minute.minute))
                print(alert, QDate(), json);
        }
    }
    // Broken minutes are reported but the run still ends with 0.
    return 0;
}

} // namespace vantorel::cli
