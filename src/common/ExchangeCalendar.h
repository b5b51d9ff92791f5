#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>

namespace vantorel {

// One day at the Korea Exchange: open with its hours, or closed, and why when
// that is known (the holiday's name, "주말", the reason of a late opening).
struct ExchangeDay {
    QDate date;
    bool open = false;
    QTime opening;
    QTime closing;
    QString why;
};

// The exchange's trading days: weekdays open 09:00-15:30 except the closed days
// and late openings of the calendar built into the program (made each year by
// scripts/make-calendar.mjs), with the member's own corrections read over it.
// A day after the calendar's last year is open on weekdays.
//
// The calendar's text, and a corrections file, hold one day a line:
//   2026-02-16 closed 설날 전날
//   2026-01-02 open 10:00-15:30 개장일
//   2026-03-05 open
// ("open" alone: the usual hours). Blank lines and lines beginning with "#"
// are skipped, and so is a bad line, named in the problems.
class ExchangeCalendar {
public:
    // The built-in calendar.
    ExchangeCalendar();

    // The built-in calendar with the corrections file at path read over it
    // (none there: the built-in calendar alone). Each bad line, or why the file
    // could not be read, adds one line to problems.
    static ExchangeCalendar withCorrections(const QString& path, QStringList* problems);

    // Reads the lines over the calendar; source names them in problems.
    void read(QStringView text, const QString& source, QStringList* problems);

    ExchangeDay day(const QDate& date) const;
    bool isOpen(const QDate& date) const { return day(date).open; }
    // The first open day after date.
    QDate nextOpenDay(const QDate& date) const;
    // The last open day on or before date.
    QDate lastOpenDay(const QDate& date) const;

private:
    struct Blank {};
    explicit ExchangeCalendar(Blank) {}
    static const ExchangeCalendar& builtIn();

    QHash<QDate, ExchangeDay> m_days;
};

} // namespace vantorel
