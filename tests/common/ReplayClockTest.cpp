/*
 * Drives a replay clock over a settable base clock through one scripted sequence. Each step either
 * moves the base forward or presses a control, then the replay's Korean time is compared with the
 * expected time. The replay starts at 09:00 on the replayed day at 30x, while base time is counted
 * from 20:00 on the following day.
 */
#include "common/ReplayClock.h"
#include "support/QtPrinters.h"
#include "support/SettableClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantorel {
namespace {

// One step of a replay: what happens (base time moves, a button), then the
// replay's time expected after it.
struct Step {
    const char* what;
    std::function<void(test::SettableClock&, ReplayClock&)> act;
    QTime expected;
};

TEST(ReplayClockTest, FollowsItsBaseAtItsSpeedThroughPauseStepAndResume) {
    const QDate day(2026, 12, 11);
    const QDateTime base0(QDate(2026, 12, 12), QTime(20, 0));
    test::SettableClock base(base0);
    ReplayClock replay(base, koreaTime(day, QTime(9, 0)), 30);
    qint64 elapsedMs = 0;
    // advance(ms) returns a step that adds ms to a running total and sets the base to 20:00 plus
    // that total, so steps compose. After 2000 and then 500, the base reads 20:00:02.5.
    auto advance = [&elapsedMs](qint64 ms) {
        return [&elapsedMs, ms](test::SettableClock& b, ReplayClock&) {
            elapsedMs += ms;
            b.set(QDateTime(QDate(2026, 12, 12), QTime(20, 0)).addMSecs(elapsedMs));
        };
    };
    // Expected times chain as follows. 2 s at 30x adds 60 s and 0.5 s adds 15 s. Time is frozen
    // while paused, and a paused step goes to 9:02. 1 s at 30x gives 9:02:30, and 1 s at 60x gives
    // 9:03:30. The running step rounds up to 9:04, then 500 ms at 60x adds 30 s.
    const std::vector<Step> steps = {
        {"starts at the chosen time", [](auto&, auto&) {}, QTime(9, 0)},
        {"2 s at 30x is a minute", advance(2000), QTime(9, 1)},
        {"half a second at 30x is 15 s", advance(500), QTime(9, 1, 15)},
        {"pause", [](auto&, ReplayClock& r) { r.pause(); }, QTime(9, 1, 15)},
        {"time stands while paused", advance(10000), QTime(9, 1, 15)},
        {"a step goes to the next whole minute", [](auto&, ReplayClock& r) { r.stepMinute(); }, QTime(9, 2)},
        {"and stays paused there", advance(3000), QTime(9, 2)},
        {"resume runs on from there", [](auto&, ReplayClock& r) { r.resume(); }, QTime(9, 2)},
        {"1 s at 30x", advance(1000), QTime(9, 2, 30)},
        {"a new speed keeps the time", [](auto&, ReplayClock& r) { r.setSpeed(60); }, QTime(9, 2, 30)},
        {"1 s at 60x", advance(1000), QTime(9, 3, 30)},
        {"a step while running", [](auto&, ReplayClock& r) { r.stepMinute(); }, QTime(9, 4)},
        {"runs on after the step", advance(500), QTime(9, 4, 30)},
        {"a speed below 1 runs at 1x", [](auto&, ReplayClock& r) { r.setSpeed(0); }, QTime(9, 4, 30)},
        {"1 s at 1x", advance(1000), QTime(9, 4, 31)},
        {"a second pause and resume change nothing",
         [](auto&, ReplayClock& r) {
             // A resume while running and a second pause are no-ops, and no base time passes, so
             // the time stays 9:04:31 and the clock ends running.
             r.resume();
             r.pause();
             r.pause();
             r.resume();
         },
         QTime(9, 4, 31)},
    };
    for (const Step& step : steps) {
        step.act(base, replay);
        EXPECT_EQ(replay.now(), koreaTime(day, step.expected)) << step.what;
    }
    // The earlier setSpeed(0) was raised to 1, and the last resume left the replay running.
    EXPECT_EQ(replay.speed(), 1);
    EXPECT_FALSE(replay.isPaused());
    replay.pause();
    EXPECT_TRUE(replay.isPaused());
}

} // namespace
} // namespace vantorel
