/*
 * Tests the Korean trading clock and its helpers. It checks that the PC clock is read as Korea
 * time whatever the process's time zone. It checks the service's offset taken from an HTTP Date
 * header and the request's round trip. It checks that corrections toward that offset never make
 * the shown time go back. It also covers the download scheduler asking each minute's files once
 * over a whole simulated day, the notes shown to a member about time, and closed days and late
 * openings. Settable clocks drive everything, so each test steps time itself rather than waiting.
 */
#include "common/TradingClock.h"
#include "common/ClockNotes.h"
#include "common/ServiceTime.h"
#include "snapshots/DownloadScheduler.h"
#include "snapshots/SnapshotFiles.h"

#include "support/QtPrinters.h"
#include "support/SettableClock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

namespace vantorel {
namespace {

// Builds a Korea-time moment, on 11 December 2026 unless a date is passed.
QDateTime seoul(int h, int m, int s = 0, QDate date = QDate(2026, 12, 11)) {
    return koreaTime(date, QTime(h, m, s));
}

TEST(TradingClock, ReadsThePcsClockInKoreasTimeWhateverTheMachinesZone) {
    // TZ is saved and restored at the end, and tzset makes the C runtime re-read it after each
    // change.
    const QByteArray saved = qgetenv("TZ");
    for (const char* zone : {"America/New_York", "Europe/London", "Asia/Seoul", "UTC"}) {
        qputenv("TZ", zone);
        tzset();
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QDateTime now = SystemClock().now();
        const QDateTime after = QDateTime::currentDateTimeUtc();
        // In every zone the result carries +9 h (32400 s) and lies between two UTC readings taken
        // around it.
        EXPECT_EQ(now.offsetFromUtc(), 9 * 3600) << zone;
        EXPECT_TRUE(before <= now && now <= after) << zone;
        // timeOfDay returns an optional. 09:00 in Korea on 11 December is 00:00 UTC that day,
        // whatever the zone.
        EXPECT_EQ(timeOfDay(QStringLiteral("09:00"), QDate(2026, 12, 11))->toUTC(),
                  QDateTime(QDate(2026, 12, 11), QTime(0, 0), QTimeZone::utc()))
            << zone;
    }
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

TEST(ServiceTime, TrustsOnlyADateHeaderThatIsOneAndClose) {
    // The PC sent at 05:16:10.000 UTC and had the answer 400 ms later.
    const QDateTime sent(QDate(2026, 12, 13), QTime(5, 16, 10), QTimeZone::utc());
    // Worked example: the header's second 05:16:10 counts as 05:16:10.500 and the trip's middle is
    // 05:16:10.200, giving +300 ms. Shifting the header by 90 s gives 90000 + 300.
    const QDateTime received = sent.addMSecs(400);
    struct Case {
        const char* header;
        std::optional<qint64> offsetMs;
    };
    // The rejected headers are: unparseable text, the other date form, a numeric zone instead of
    // GMT, an impossible day or hour, dates years off, a date two days off, and a date followed by
    // another header line.
    const Case cases[] = {
        // The stamp's second taken at its middle, the trip's at its.
        {"Sun, 13 Dec 2026 05:16:10 GMT", 300},
        {"Sun, 13 Dec 2026 05:17:40 GMT", 90300},
        {"Sun, 13 Dec 2026 05:14:40 GMT", -89700},
        {"Sun, 13 Dec 2026 01:16:10 GMT", -4 * 3600 * 1000 + 300},
        // Missing, malformed, another form of date, years or days off.
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"Sunday, 13-Dec-26 05:16:10 GMT", std::nullopt},
        {"Sun, 13 Dec 2026 05:16:10 +0900", std::nullopt},
        {"Sun, 32 Dec 2026 05:16:10 GMT", std::nullopt},
        {"Sun, 13 Dec 2026 25:16:10 GMT", std::nullopt},
        {"Thu, 01 Jan 1970 00:00:00 GMT", std::nullopt},
        {"Fri, 13 Dec 2030 05:16:10 GMT", std::nullopt},
        {"Tue, 15 Dec 2026 05:16:10 GMT", std::nullopt},
        {"Sun, 13 Dec 2026 05:16:10 GMT\r\nX-Other: 1", std::nullopt},
    };
    // serviceOffsetMs takes the raw header bytes and both local instants. nullopt means the header
    // is not used.
    for (const Case& c : cases)
        EXPECT_EQ(serviceOffsetMs(QByteArray(c.header), sent, received), c.offsetMs) << c.header;
    // A trip too long to tell the time by, or one that ran backwards.
    EXPECT_EQ(serviceOffsetMs("Sun, 13 Dec 2026 05:16:10 GMT", sent, sent.addMSecs(2500)), std::nullopt);
    // Both this reply received before sending and the 2500 ms trip above are rejected, while the
    // 400 ms trip is accepted.
    EXPECT_EQ(serviceOffsetMs("Sun, 13 Dec 2026 05:16:10 GMT", sent, sent.addSecs(-1)), std::nullopt);
    // A header far longer than any date.
    EXPECT_EQ(serviceOffsetMs(QByteArray(100000, 'x'), sent, received), std::nullopt);
}

TEST(TradingClock, FollowsTheServiceForwardAtOnceAndBackwardWithoutTurningBack) {
    test::SettableClock pc(seoul(10, 0));
    TradingClock clock(pc);
    EXPECT_EQ(clock.now(), seoul(10, 0));

    // A forward correction applies at once: 10:00 plus 90 s reads 10:01:30.
    clock.setServiceOffset(90000);
    EXPECT_EQ(clock.now(), seoul(10, 1, 30));
    EXPECT_EQ(clock.correctionMs(), 90000);

    // Back by two minutes: half speed until the difference is lost, never back.
    clock.setServiceOffset(-30000);
    // The new offset would read 09:59:30, two minutes back, so the clock holds 10:01:30 and then
    // runs at half speed. After 240 s of PC time it has lost the 120 s and reads PC time minus 30
    // s.
    EXPECT_EQ(clock.now(), seoul(10, 1, 30));
    QDateTime last = clock.now();
    // Every PC second is checked for output that never goes back. At PC 10:05 the clock reads
    // 10:04:30.
    for (int s = 1; s <= 300; ++s) {
        pc.set(seoul(10, 0).addSecs(s));
        const QDateTime now = clock.now();
        EXPECT_GE(now, last) << s;
        last = now;
    }
    EXPECT_EQ(clock.now(), seoul(10, 4, 30));
    EXPECT_EQ(clock.correctionMs(), -30000);

    // The PC's own clock stepped back a minute: the time stands until it has
    // caught up.
    pc.set(seoul(10, 4));
    EXPECT_EQ(clock.now(), seoul(10, 4, 30));
    pc.set(seoul(10, 5, 30));
    EXPECT_EQ(clock.now(), seoul(10, 5));
}

// The scheduler over a whole day, the PC's clock off the service's, the true
// time (the service's) stepped a second at a time: which minute each file was
// asked for in, by the true time.
QMap<QString, QStringList> askedOverADay(qint64 pcAheadMs, int correctAtMinuteOfDay, qint64 correctTo) {
    QTemporaryDir folder;
    const QDate date(2026, 12, 11);
    const QDateTime start = seoul(8, 59, 40, date);
    // The PC runs pcAheadMs ahead of true time throughout the day.
    test::SettableClock pc(start.addMSecs(pcAheadMs));
    TradingClock clock(pc);
    // A negative minute applies the exact correction before the day starts. Otherwise there is
    // none until correctAtMinuteOfDay, when correctTo is applied.
    clock.setServiceOffset(correctAtMinuteOfDay < 0 ? -pcAheadMs : 0);
    const ExchangeCalendar calendar;
    QMap<QString, QStringList> asked;
    QDateTime trueTime = start;
    // For each name asked, the callback records the stem of the true minute, creates the file in
    // the folder and reports whether opening it succeeded.
    DownloadScheduler scheduler(clock, calendar, folder.path(), [&](const QString& name) {
        asked[name] << slotStem(trueTime);
        QFile file(QDir(folder.path()).filePath(name));
        return file.open(QIODevice::WriteOnly);
    });
    // One backlog pass, then one clock pass for every true second from 08:59:40 to 15:25.
    scheduler.backlogPass();
    for (; trueTime <= seoul(15, 25, 0, date); trueTime = trueTime.addSecs(1)) {
        pc.set(trueTime.addMSecs(pcAheadMs));
        if (trueTime == seoul(correctAtMinuteOfDay / 60, correctAtMinuteOfDay % 60, 0, date))
            clock.setServiceOffset(correctTo);
        scheduler.clockPass();
    }
    return asked;
}

TEST(TradingClock, AsksForEveryMinuteOnceAtItsKoreanMinuteWhateverThePcsClock) {
    struct Case {
        const char* name;
        qint64 pcAheadMs;
        int correctAt; // minute of the day the service's answer comes; -1: at sign-in
        qint64 correctTo;
        bool onTime; // every minute asked while it is the service's
    };
    // In the mid-day cases, the fast PC's clock slows to half speed and the slow PC's clock jumps
    // ahead. Files may then be asked in another true minute, so only asking each once is checked.
    const Case cases[] = {
        {"PC 90 s slow, measured at sign-in", -90000, -1, 0, true},
        {"PC 90 s fast, measured at sign-in", 90000, -1, 0, true},
        {"PC 3 h behind, measured at sign-in", -3 * 3600 * 1000, -1, 0, true},
        // Measured mid-day: the fast clock slows down, the slow one jumps on.
        {"PC 90 s fast, measured at 11:00", 90000, 11 * 60, -90000, false},
        {"PC 90 s slow, measured at 11:00", -90000, 11 * 60, 90000, false},
    };
    for (const Case& c : cases) {
        const QMap<QString, QStringList> asked = askedOverADay(c.pcAheadMs, c.correctAt, c.correctTo);
        int minutes = 0;
        // 09:00 to 15:20 inclusive is 381 minutes, each needing its buy and sell file asked
        // exactly once.
        for (QTime t(9, 0); t <= QTime(15, 20); t = t.addSecs(60), ++minutes) {
            const QString stem = slotStem(seoul(t.hour(), t.minute()));
            for (const QString& name : {buyFileName(stem), sellFileName(stem)}) {
                ASSERT_EQ(asked.value(name).size(), 1) << c.name << " " << name.toStdString();
                if (c.onTime) {
                    EXPECT_EQ(asked.value(name).first(), stem) << c.name;
                }
            }
        }
        EXPECT_EQ(minutes, 381);
    }
}

TEST(ClockNotes, SaysQuietlyWhatAMemberNeedsToKnowAboutTime) {
    const ExchangeCalendar calendar;
    struct Case {
        const char* name;
        QDateTime now;
        const char* pcZone;
        qint64 correctionMs;
        const char* text;
    };
    const Case cases[] = {
        {"an ordinary day in Korea", seoul(10, 0), "Asia/Seoul", 0, ""},
        {"abroad", seoul(10, 0), "America/New_York", 0, "한국 시각"},
        {"a zone with Korea's offset", seoul(10, 0), "Asia/Tokyo", 0, ""},
        {"within 2 s", seoul(10, 0), "Asia/Seoul", 2000, ""},
        {"PC slow", seoul(10, 0), "Asia/Seoul", 90000, "PC 시계가 한국 시각보다 1분 30초 늦습니다"},
        {"PC fast", seoul(10, 0), "Asia/Seoul", -3 * 3600 * 1000 - 5000,
         "PC 시계가 한국 시각보다 3시간 5초 빠릅니다"},
        {"a holiday", seoul(10, 0, 0, QDate(2026, 2, 16)), "Asia/Seoul", 0,
         "오늘은 휴장일입니다 (다음 거래일 2월 19일 (목))"},
        {"a weekend, abroad", seoul(10, 0, 0, QDate(2026, 12, 13)), "Europe/London", 0,
         "한국 시각 · 오늘은 휴장일입니다 (다음 거래일 12월 14일 (월))"},
        {"a late opening", seoul(8, 0, 0, QDate(2026, 11, 19)), "Asia/Seoul", 0, "오늘은 10:00에 개장합니다"},
    };
    for (const Case& c : cases) {
        test::SettableClock pc(c.now);
        TradingClock clock(pc);
        clock.setServiceOffset(c.correctionMs);
        // The correction's backward run-down done.
        pc.set(c.now.addMSecs(2 * std::abs(c.correctionMs)));
        // Reads the corrected clock, the calendar and the PC's zone. Per the cases, a zone at
        // Korea's offset and a correction of 2 s give no note.
        const ClockNotes notes(clock, calendar, QTimeZone(c.pcZone));
        EXPECT_EQ(notes.text(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(ExchangeDays, TheSchedulerAsksNothingOnAClosedDayNorBeforeALateOpening) {
    QTemporaryDir folder;
    const ExchangeCalendar calendar;
    struct Case {
        const char* name;
        QDateTime from;
        QDateTime to;
        QStringList asked; // stems, in order
    };
    const Case cases[] = {
        {"Seollal's eve, all day",
         seoul(8, 59, 0, QDate(2026, 2, 16)),
         seoul(15, 30, 0, QDate(2026, 2, 16)),
         {}},
        {"the year-end closing",
         seoul(10, 0, 0, QDate(2026, 12, 31)),
         seoul(10, 3, 0, QDate(2026, 12, 31)),
         {}},
        {"a Sunday", seoul(10, 0, 0, QDate(2026, 12, 13)), seoul(10, 3, 0, QDate(2026, 12, 13)), {}},
        {"the exam day: from its 10:00 opening, nothing before 09:00 either",
         seoul(8, 58, 30, QDate(2026, 11, 19)),
         seoul(10, 1, 30, QDate(2026, 11, 19)),
         {QStringLiteral("20261119_1000"), QStringLiteral("20261119_1001")}},
        {"the year's first day, started late: the backlog from 10:00",
         seoul(10, 1, 30, QDate(2026, 1, 2)),
         seoul(10, 1, 40, QDate(2026, 1, 2)),
         {QStringLiteral("20260102_1000"), QStringLiteral("20260102_1001")}},
    };
    for (const Case& c : cases) {
        test::SettableClock clock(c.from);
        QStringList asked;
        DownloadScheduler scheduler(clock, calendar, folder.path(), [&](const QString& name) {
            // Only names starting with B are recorded, as stems, so each minute appears once.
            // Every ask reports success.
            if (name.startsWith(u'B'))
                asked << stemOfFileName(name);
            return true;
        });
        // The backlog pass runs at the case's start time. The late start on 2 January relies on it
        // for 10:00, since its clock passes begin at 10:01:30.
        scheduler.backlogPass();
        for (QDateTime t = c.from; t <= c.to; t = t.addSecs(1)) {
            clock.set(t);
            scheduler.clockPass();
        }
        // On the exam day nothing is asked before its 10:00 opening, though the case starts at
        // 08:58:30.
        EXPECT_EQ(asked, c.asked) << c.name;
    }
}

} // namespace
} // namespace vantorel
