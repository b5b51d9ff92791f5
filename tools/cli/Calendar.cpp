/*
 * Runs the calendar command: it prints one line or JSON object per day from --from to --until,
 * telling whether the exchange is open, its hours on open days and the reason when the calendar
 * gives one. Without --from the range starts today by the system clock, and without --until it
 * spans 14 days; at most 3660 days may be asked for. The calendar comes from memberCalendar, so
 * problems in the corrections file reach standard error before any day is printed.
 */
#include "Calendar.h"

#include "Common.h"
#include "Output.h"
#include "common/Clock.h"
#include "common/ExchangeCalendar.h"

namespace vantorel::cli {

namespace {

// Two weeks unless told otherwise; at most ten years at once.
constexpr int kUsualDays = 14;
// The check is daysTo >= kMostDays, so until may be at most 3659 days after from, which prints
// 3660 days.
constexpr int kMostDays = 3660;

int bad(const QString& text) {
    err(QStringLiteral("vantorel-cli calendar: ") + text);
    err(QStringLiteral("usage: vantorel-cli calendar [--json] [--from YYYYMMDD] [--until YYYYMMDD]"));
    return 1;
}

} // namespace

int calendar(QStringList args, bool json) {
    QString fromText;
    QString untilText;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        QString* value = a == QLatin1String("--from")    ? &fromText
                         : a == QLatin1String("--until") ? &untilText
                                                         : nullptr;
        if (!value)
            return bad(QStringLiteral("unknown argument ") + a);
        if (args.isEmpty())
            return bad(a + QStringLiteral(" wants a value"));
        *value = args.takeFirst();
    }
    const QString form = QStringLiteral("yyyyMMdd");
    // No --from means today by the system clock; a given one must also be exactly eight
    // characters.
    const QDate from = fromText.isEmpty() ? SystemClock().now().date() : QDate::fromString(fromText, form);
    if (!from.isValid() || (!fromText.isEmpty() && fromText.size() != 8))
        return bad(QStringLiteral("--from wants YYYYMMDD"));
    // The default until is from plus 13 days, and the loop includes both ends, giving 14 days.
    const QDate until =
        untilText.isEmpty() ? from.addDays(kUsualDays - 1) : QDate::fromString(untilText, form);
    if (!until.isValid() || (!untilText.isEmpty() && untilText.size() != 8))
        return bad(QStringLiteral("--until wants YYYYMMDD"));
    if (until < from || from.daysTo(until) >= kMostDays)
        return bad(QStringLiteral("--until wants a day from --from to %1 days after it").arg(kMostDays - 1));

    // Problems in the corrections file are printed under the name calendar before the first day.
    const ExchangeCalendar days = memberCalendar(QStringLiteral("calendar"));
    for (QDate date = from; date <= until; date = date.addDays(1)) {
        const ExchangeDay day = days.day(date);
        const QString hours = day.open ? day.opening.toString(QStringLiteral("HH:mm")) + u'-' +
                                             day.closing.toString(QStringLiteral("HH:mm"))
                                       : QString();
        if (json) {
            // JSON keeps date and open first, adds opening and closing only on open days, and adds
            // why only when the calendar gives one.
            std::vector<std::pair<QString, QJsonValue>> members{{QStringLiteral("date"), date.toString(form)},
                                                                {QStringLiteral("open"), day.open}};
            if (day.open) {
                members.emplace_back(QStringLiteral("opening"),
                                     day.opening.toString(QStringLiteral("HH:mm")));
                members.emplace_back(QStringLiteral("closing"),
                                     day.closing.toString(QStringLiteral("HH:mm")));
            }
            if (!day.why.isEmpty())
                members.emplace_back(QStringLiteral("why"), day.why);
            out(orderedJson(members));
        } else {
            // The text form writes ISO dates with dashes, while JSON uses yyyyMMdd.
            QStringList fields{date.toString(Qt::ISODate),
                               day.open ? QStringLiteral("open") : QStringLiteral("closed")};
            if (day.open)
                fields << hours;
            if (!day.why.isEmpty())
                fields << day.why;
            out(fields.join(u' '));
        }
    }
    return 0;
}

} // namespace vantorel::cli
