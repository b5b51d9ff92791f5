/*
 * Checks ExchangeCalendar's built-in closed days and changed hours, its search for the next and
 * the last trading day, its reading of a member's corrections file, and the command-line tool's
 * calendar command. Each day query returns an ExchangeDay with an open flag, opening and closing
 * times and a reason, and the tests compare all of them. Corrections are laid over the built-in
 * days. A bad line is reported in a problem list and leaves the built-in answer for its day in
 * place.
 */
#include "common/ExchangeCalendar.h"

#include "support/QtPrinters.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vantorel {
namespace {

// Parses an ISO date; an unparsable text gives an invalid QDate, which the comparisons would then
// fail on.
QDate day(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

TEST(ExchangeCalendar, KnowsTheExchangesClosedDaysAndLateOpenings) {
    const ExchangeCalendar calendar;
    struct Case {
        const char* date;
        bool open;
        const char* hours; // opening-closing of an open day
        const char* why;
    };
    const Case cases[] = {
        // Closed weekdays: a holiday, Workers' Day, Chuseok's eve, the year-end
        // closing, New Year's Day, an election day, a substitute holiday.
        {"2026-02-16", false, "", "설날 전날"},
        {"2026-05-01", false, "", "노동절"},
        {"2026-09-24", false, "", "추석 전날"},
        {"2026-12-31", false, "", "연말 휴장일"},
        {"2027-01-01", false, "", "1월 1일"},
        {"2026-06-03", false, "", "전국동시지방선거"},
        {"2026-03-02", false, "", "대체공휴일(3ㆍ1절)"},
        // The 31st a Sunday: the Friday before closes instead.
        {"2023-12-29", false, "", "연말 휴장일"},
        {"2023-12-28", true, "09:00-15:30", ""},
        // Late openings: the year's first trading day, the college entrance exam.
        {"2026-01-02", true, "10:00-15:30", "개장일"},
        {"2027-01-04", true, "10:00-15:30", "개장일"},
        {"2026-11-19", true, "10:00-16:30", "대학수학능력시험"},
        // Ordinary weekdays, a weekend, and a day past the calendar's last year.
        {"2026-02-19", true, "09:00-15:30", ""},
        {"2026-12-11", true, "09:00-15:30", ""},
        {"2026-12-13", false, "", "주말"},
        {"2031-05-02", true, "09:00-15:30", ""},
    };
    for (const Case& c : cases) {
        const ExchangeDay d = calendar.day(day(c.date));
        EXPECT_EQ(d.open, c.open) << c.date;
        // Formats an open day's hours as "HH:mm-HH:mm" and a closed day's as empty, so one string
        // comparison covers both times and the closed case.
        const QString hours = d.open ? d.opening.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') +
                                           d.closing.toString(QStringLiteral("HH:mm"))
                                     : QString();
        EXPECT_EQ(hours, QString::fromLatin1(c.hours)) << c.date;
        // The reason is empty on an ordinary open day, but it is also given on open days with
        // changed hours, such as the year's first session.
        EXPECT_EQ(d.why, QString::fromUtf8(c.why)) << c.date;
    }
}

TEST(ExchangeCalendar, FindsTheNextAndTheLastTradingDayAcrossHolidays) {
    const ExchangeCalendar calendar;
    // Seollal 2026 closes Monday to Wednesday after a weekend.
    EXPECT_EQ(calendar.nextOpenDay(day("2026-02-13")), day("2026-02-19"));
    // lastOpenDay on a closed day steps back over the holiday and the weekend to the Friday
    // before; given an open day it returns that same day.
    EXPECT_EQ(calendar.lastOpenDay(day("2026-02-18")), day("2026-02-13"));
    EXPECT_EQ(calendar.lastOpenDay(day("2026-02-19")), day("2026-02-19"));
    // The year's turn: the closing, New Year's Day, a weekend.
    EXPECT_EQ(calendar.nextOpenDay(day("2026-12-30")), day("2027-01-04"));
}

TEST(ExchangeCalendar, ReadsTheMembersCorrectionsAndNamesEachBadLine) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("calendar.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Counted from one, the written lines are: a comment, a closure with its reason, a blank, a
    // reopening of a built-in closed day, set hours, and then four bad lines. The bad lines are an
    // unknown word, an impossible date, hours that end before they start, and bytes that are not
    // UTF-8.
    file.write("# closed at short notice\n"
               "2026-12-10 closed 임시 휴장\n"
               "\n"
               "2026-12-31 open\n"
               "2026-12-09 open 10:00-15:30\n"
               "2026-12-08 shut\n"
               "2026-02-30 closed\n"
               "2026-12-07 open 16:00-09:00\n"
               "\xff\xfe garbage\n");
    file.close();
    QStringList problems;
    const ExchangeCalendar calendar = ExchangeCalendar::withCorrections(path, &problems);
    EXPECT_FALSE(calendar.isOpen(day("2026-12-10")));
    EXPECT_EQ(calendar.day(day("2026-12-10")).why, QStringLiteral("임시 휴장"));
    EXPECT_TRUE(calendar.isOpen(day("2026-12-31")));
    EXPECT_EQ(calendar.day(day("2026-12-09")).opening, QTime(10, 0));
    // The bad lines change nothing and are each named by line.
    for (const char* date : {"2026-12-08", "2026-12-07"})
        EXPECT_EQ(calendar.day(day(date)).opening, QTime(9, 0)) << date;
    // Only the four bad lines give problems; the comment, the blank and the three good lines give
    // none.
    ASSERT_EQ(problems.size(), 4) << problems.join(u'\n').toStdString();
    for (int i = 0; i < 4; ++i) {
        const int line = 6 + i;
        EXPECT_TRUE(problems[i].startsWith(QStringLiteral("calendar.txt %1행").arg(line)))
            << problems[i].toStdString();
    }
    // The built-in days are untouched elsewhere.
    EXPECT_FALSE(calendar.isOpen(day("2026-02-16")));

    // No corrections file: the built-in calendar, nothing to say.
    problems.clear();
    const ExchangeCalendar none =
        ExchangeCalendar::withCorrections(QDir(dir.path()).filePath(QStringLiteral("none.txt")), &problems);
    EXPECT_TRUE(problems.isEmpty());
    // Without corrections the built-in year-end closure stands, where the file above had reopened
    // it.
    EXPECT_FALSE(none.isOpen(day("2026-12-31")));

    // A folder where the file should be: one problem, the built-in calendar.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // problems is still empty after the missing-file case, so a size of one means the folder
    // yields exactly one problem.
    const ExchangeCalendar unreadable = ExchangeCalendar::withCorrections(folder, &problems);
    EXPECT_EQ(problems.size(), 1);
    EXPECT_FALSE(unreadable.isOpen(day("2026-12-31")));
}

TEST(ExchangeCalendar, CalendarCommandPrintsEachDaysState) {
    // With --json each day is one JSON object on its own line; "why" appears only when the reason
    // is not empty, so it shows on the late-opening day but not on the ordinary open day.
    test::ToolRun run =
        test::runTool(QStringLiteral("vantorel-cli"),
                      {QStringLiteral("calendar"), QStringLiteral("--json"), QStringLiteral("--from"),
                       QStringLiteral("20261230"), QStringLiteral("--until"), QStringLiteral("20270104")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(
        run.out,
        QByteArray(R"({"date":"20261230","open":true,"opening":"09:00","closing":"15:30"})"
                   "\n"
                   R"({"date":"20261231","open":false,"why":"연말 휴장일"})"
                   "\n"
                   R"({"date":"20270101","open":false,"why":"1월 1일"})"
                   "\n"
                   R"({"date":"20270102","open":false,"why":"주말"})"
                   "\n"
                   R"({"date":"20270103","open":false,"why":"주말"})"
                   "\n"
                   R"({"date":"20270104","open":true,"opening":"10:00","closing":"15:30","why":"개장일"})"
                   "\n"));
    run = test::runTool(QStringLiteral("vantorel-cli"),
                        {QStringLiteral("calendar"), QStringLiteral("--from"), QStringLiteral("20260216"),
                         QStringLiteral("--until"), QStringLiteral("20260216")});
    // Without --json a closed day prints as its dashed date, the word closed and the reason.
    EXPECT_EQ(run.out, QByteArray("2026-02-16 closed 설날 전날\n"));

    struct Case {
        QStringList arguments;
        const char* message;
    };
    // Each bad argument set must exit with status 1 and name the problem on standard error: a
    // dashed date, a thirteenth month, an end before the start, a span the tool refuses as too
    // long, and an unknown flag.
    const Case cases[] = {
        {{QStringLiteral("--from"), QStringLiteral("2026-12-30")}, "--from wants YYYYMMDD"},
        {{QStringLiteral("--from"), QStringLiteral("20261301")}, "--from wants YYYYMMDD"},
        {{QStringLiteral("--from"), QStringLiteral("20261230"), QStringLiteral("--until"),
          QStringLiteral("20261229")},
         "--until wants a day from --from"},
        {{QStringLiteral("--from"), QStringLiteral("20000101"), QStringLiteral("--until"),
          QStringLiteral("20991231")},
         "--until wants a day from --from"},
        {{QStringLiteral("--next")}, "unknown argument --next"},
    };
    for (const Case& c : cases) {
        run = test::runTool(QStringLiteral("vantorel-cli"),
                            QStringList{QStringLiteral("calendar")} + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

} // namespace
} // namespace vantorel
