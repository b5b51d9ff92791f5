/*
 * Keeps a table from date to ExchangeDay, read from "date closed|open [hours] reason" lines.
 * builtIn parses the embedded calendar once into a static; the default constructor copies that
 * table, withCorrections reads a corrections file over the copy, and read lets each good line
 * replace its date's entry. day answers from the table, else closed on weekends, else open at the
 * usual hours; nextOpenDay and lastOpenDay step a day at a time through it.
 */
#include "common/ExchangeCalendar.h"

#include "common/BoundedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vantorel {

namespace {

// The hours of any weekday not listed, and of an "open" line without hours.
const QTime kUsualOpening(9, 0);
const QTime kUsualClosing(15, 30);
// A year of corrections fits in a few kilobytes.
constexpr qint64 kLongestCorrections = 64 * 1024;
// How far nextOpenDay and lastOpenDay look: a year closed is no calendar.
constexpr int kLongestSearchDays = 366;
// How much of a bad line its problem quotes.
constexpr int kQuotedLength = 60;

// Qt numbers Monday 1 to Sunday 7, so 6 and 7 are Saturday and Sunday.
bool isWeekend(const QDate& date) {
    return date.dayOfWeek() >= 6;
}

} // namespace

const ExchangeCalendar& ExchangeCalendar::builtIn() {
    // Made with the Blank constructor, since the default one copies builtIn and would recurse. A
    // missing resource leaves the table empty, and bad lines of the resource are skipped without a
    // report because problems is null.
    static const ExchangeCalendar calendar = [] {
        ExchangeCalendar made{Blank{}};
        QFile file(QStringLiteral(":/calendar/exchange-calendar.txt"));
        if (file.open(QIODevice::ReadOnly))
            made.read(QString::fromUtf8(file.readAll()), QStringLiteral("exchange-calendar.txt"), nullptr);
        return made;
    }();
    return calendar;
}

// The copy shares Qt's implicitly shared table until read inserts into it.
ExchangeCalendar::ExchangeCalendar()
    : m_days(builtIn().m_days) {}

ExchangeCalendar ExchangeCalendar::withCorrections(const QString& path, QStringList* problems) {
    ExchangeCalendar calendar;
    // No corrections file is not a problem: the built-in calendar alone.
    if (!QFileInfo::exists(path))
        return calendar;
    QString why;
    // When the bounded read fails (its limit is kLongestCorrections), the reason it gives is
    // reported and the built-in calendar is kept.
    const std::optional<QByteArray> bytes = readBoundedFile(path, kLongestCorrections, &why);
    if (!bytes) {
        if (problems)
            *problems << QStringLiteral("%1: %2").arg(path, why);
        return calendar;
    }
    calendar.read(QString::fromUtf8(*bytes), QFileInfo(path).fileName(), problems);
    return calendar;
}

void ExchangeCalendar::read(QStringView text, const QString& source, QStringList* problems) {
    // Captures: 1 the date, 2 closed, 3 open, 4 and 5 the hours, 6 the reason; "2026-01-02 open
    // 10:00-15:30 개장일" gives 2026-01-02, open, 10:00, 15:30 and 개장일.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4}-\\d\\d-\\d\\d)\\s+(?:(closed)|(open)(?:\\s+(\\d\\d:\\d\\d)-(\\d\\d:\\d\\d))?)"
        "(?:\\s+(\\S.*))?$"));
    // Every line counts, blank and comment lines too, so the number in a problem matches the
    // file's line.
    int number = 0;
    for (QStringView raw : text.split(u'\n')) {
        ++number;
        // Trimming also removes the CR of a CR LF line end.
        const QString line = raw.trimmed().toString();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QRegularExpressionMatch m = form.match(line);
        ExchangeDay day;
        if (m.hasMatch()) {
            // The pattern takes any four-two-two digits, so a date such as 2026-13-45 comes out
            // invalid here and the line is reported.
            day.date = QDate::fromString(m.captured(1), Qt::ISODate);
            day.open = m.hasCaptured(3);
            day.opening =
                m.hasCaptured(4) ? QTime::fromString(m.captured(4), QStringLiteral("HH:mm")) : kUsualOpening;
            day.closing =
                m.hasCaptured(5) ? QTime::fromString(m.captured(5), QStringLiteral("HH:mm")) : kUsualClosing;
            day.why = m.captured(6);
        }
        // A closed day is always sound; an open one needs two real times with opening first, so
        // "open 15:30-09:00" or "open 25:00-26:00" is skipped.
        const bool hoursSound =
            !day.open || (day.opening.isValid() && day.closing.isValid() && day.opening < day.closing);
        if (!m.hasMatch() || !day.date.isValid() || !hoursSound) {
            if (problems) {
                const QString quoted =
                    line.size() > kQuotedLength ? line.first(kQuotedLength) + QStringLiteral("…") : line;
                *problems << QStringLiteral(
                                 "%1 %2행을 건너뜁니다 (날짜 closed|open [HH:MM-HH:MM] 이유가 아닙니다): %3")
                                 .arg(source)
                                 .arg(number)
                                 .arg(quoted);
            }
            continue;
        }
        // A closed day carries no hours, dropping the usual ones set above.
        if (!day.open) {
            day.opening = {};
            day.closing = {};
        }
        // Insert replaces the date's entry, so a later line, or a correction, wins over an earlier
        // one.
        m_days.insert(day.date, day);
    }
}

ExchangeDay ExchangeCalendar::day(const QDate& date) const {
    // A listed day wins even on a weekend, so a Saturday marked open is open.
    if (const auto it = m_days.constFind(date); it != m_days.cend())
        return *it;
    if (isWeekend(date))
        return {date, false, {}, {}, QStringLiteral("주말")};
    return {date, true, kUsualOpening, kUsualClosing, {}};
}

// Starts the day after date. From a Friday whose next Monday is closed: Saturday, Sunday and
// Monday fail, Tuesday is returned. After 366 days without an open day it gives an invalid date.
QDate ExchangeCalendar::nextOpenDay(const QDate& date) const {
    QDate next = date.addDays(1);
    for (int i = 0; i < kLongestSearchDays && !isOpen(next); ++i)
        next = next.addDays(1);
    return isOpen(next) ? next : QDate();
}

QDate ExchangeCalendar::lastOpenDay(const QDate& date) const {
    // Starts at date itself, which counts when it is open.
    QDate last = date;
    for (int i = 0; i < kLongestSearchDays && !isOpen(last); ++i)
        last = last.addDays(-1);
    return isOpen(last) ? last : QDate();
}

} // namespace vantorel
