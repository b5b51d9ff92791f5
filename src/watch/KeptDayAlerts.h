#pragma once

#include "archive/DayArchive.h"
#include "watch/AlertEngine.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

namespace vantorel {

// The alerts a watch list would have given on a kept day, from the day's
// minute series of every stock (the archive's index, no file decoded): every
// minute whose two files were kept, in time order, as "결과" would have built
// its result then. A stock that neither file listed is absent from that
// result; the top-10 lists are the ten largest and the ten smallest balances,
// a tie going to the stock with the lower code.
QList<Alert> keptDayAlerts(const QList<WatchedStock>& stocks, const QList<StockDaySeries>& day);

// How often one rule of a watched stock would have alerted over kept days.
struct RuleHistory {
    int days = 0;       // the days it alerted on at least once
    QDate lastDay;      // the last of them
    int lastMinute = 0; // and its last alert's hour × 100 + minute
    friend bool operator==(const RuleHistory&, const RuleHistory&) = default;
};

struct KeptDaysHistory {
    int daysTried = 0;
    // Per code, one entry per rule of the stock, in the rules' order.
    QHash<QString, QList<RuleHistory>> rules;
    // The days that could not be read, one line each.
    QStringList problems;
};

// Runs the watch list over every kept day from `from` to `until` (both
// included; an invalid date leaves that end open). `each`, when given, gets
// each day's alerts as the day is done.
KeptDaysHistory
tryKeptDays(const DayArchive& archive, const QList<WatchedStock>& stocks, const QDate& from,
            const QDate& until,
            const std::function<void(const QDate& day, const QList<Alert>& alerts)>& each = {});

} // namespace vantorel
