#include "watch/KeptDayAlerts.h"

#include "live/TopTen.h"

#include <algorithm>
#include <vector>

namespace vantorel {

namespace {

struct Listed {
    qint64 balance;
    int index; // in the day's series, which come by code
};

// Marks the ten listed stocks with the largest balances (buy) or the smallest
// (sell), ties to the lower code, as the top-10 window lists them.
void markEnds(std::vector<Listed>& listed, std::vector<char>& inBuy, std::vector<char>& inSell) {
    const auto listedCount = std::min<std::size_t>(TopTen::kListed, listed.size());
    const auto strongerBuy = [](const Listed& a, const Listed& b) {
        return a.balance != b.balance ? a.balance > b.balance : a.index < b.index;
    };
    std::partial_sort(listed.begin(), listed.begin() + qsizetype(listedCount), listed.end(), strongerBuy);
    for (std::size_t k = 0; k < listedCount; ++k)
        inBuy[std::size_t(listed[k].index)] = 1;
    const auto strongerSell = [](const Listed& a, const Listed& b) {
        return a.balance != b.balance ? a.balance < b.balance : a.index > b.index;
    };
    std::partial_sort(listed.begin(), listed.begin() + qsizetype(listedCount), listed.end(), strongerSell);
    for (std::size_t k = 0; k < listedCount; ++k)
        inSell[std::size_t(listed[k].index)] = 1;
}

} // namespace

QList<Alert> keptDayAlerts(const QList<WatchedStock>& stocks, const QList<StockDaySeries>& day) {
    QList<Alert> alerts;
    if (day.isEmpty())
        return alerts;
    // Each watched stock's place among the day's series (-1: never listed)
    // and what the result before said of it, as AlertEngine keeps it: by
    // place, not by code, since hashing a code for every stock and minute
    // took most of a year's run.
    struct Watched {
        int index = -1;
        qint32 sum = 0;
        bool inBuy = false;
        bool inSell = false;
        bool named = false; // listed by a result so far: alerts carry its name
    };
    std::vector<Watched> watched(std::size_t(stocks.size()));
    {
        QHash<QString, int> indexOf;
        indexOf.reserve(day.size());
        for (int i = day.size() - 1; i >= 0; --i)
            indexOf.insert(day[i].code, i);
        for (qsizetype s = 0; s < stocks.size(); ++s)
            watched[std::size_t(s)].index = indexOf.value(stocks[s].code, -1);
    }
    std::vector<Listed> listed;
    listed.reserve(std::size_t(day.size()));
    std::vector<char> inBuy(std::size_t(day.size()));
    std::vector<char> inSell(std::size_t(day.size()));
    for (int m = 0; m < kKeptMinutes; ++m) {
        // Every series marks the minutes whose files were not kept alike.
        if (day[0].buy[m] == StockDaySeries::kNoFile || day[0].sell[m] == StockDaySeries::kNoFile)
            continue;
        listed.clear();
        for (int i = 0; i < day.size(); ++i) {
            const StockDaySeries& series = day[i];
            if (series.buy[m] != 0 || series.sell[m] != 0)
                listed.push_back({qint64(series.buy[m]) - qint64(series.sell[m]), i});
        }
        std::fill(inBuy.begin(), inBuy.end(), 0);
        std::fill(inSell.begin(), inSell.end(), 0);
        markEnds(listed, inBuy, inSell);
        const int minute = keptMinuteTime(m);
        for (qsizetype s = 0; s < stocks.size(); ++s) {
            Watched& before = watched[std::size_t(s)];
            Watched now{before.index, 0, false, false, before.named};
            if (const int i = now.index; i >= 0 && (day[i].buy[m] != 0 || day[i].sell[m] != 0)) {
                // The result's 매수합 cell holds the difference as a 32-bit count.
                now.sum = qint32(qint64(day[i].buy[m]) - qint64(day[i].sell[m]));
                now.inBuy = inBuy[std::size_t(i)] != 0;
                now.inSell = inSell[std::size_t(i)] != 0;
                now.named = true;
            }
            for (const WatchRule& rule : stocks[s].rules) {
                const bool sell = rule.kind == WatchRule::Kind::TopTenSell;
                if (ruleAlerts(rule, before.sum, sell ? before.inSell : before.inBuy, now.sum,
                               sell ? now.inSell : now.inBuy))
                    alerts.append({minute, stocks[s].code, now.named ? day[now.index].name : QString(), rule,
                                   now.sum, before.sum});
            }
            before = now;
        }
    }
    return alerts;
}

KeptDaysHistory tryKeptDays(const DayArchive& archive, const QList<WatchedStock>& stocks, const QDate& from,
                            const QDate& until,
                            const std::function<void(const QDate& day, const QList<Alert>& alerts)>& each) {
    KeptDaysHistory history;
    QHash<QString, int> stockAt;
    for (int s = 0; s < stocks.size(); ++s) {
        stockAt.insert(stocks[s].code, s);
        history.rules.insert(stocks[s].code, QList<RuleHistory>(stocks[s].rules.size()));
    }
    for (const QDate& day : archive.days(&history.problems)) {
        if ((from.isValid() && day < from) || (until.isValid() && day > until))
            continue;
        QString why;
        const std::optional<QList<StockDaySeries>> series = archive.daySeries(day, &why);
        if (!series) {
            history.problems.append(day.toString(Qt::ISODate) + QStringLiteral(": ") + why);
            continue;
        }
        ++history.daysTried;
        const QList<Alert> alerts = keptDayAlerts(stocks, *series);
        // Each rule's last alert of the day (-1: none); alerts come in time order.
        QHash<QString, QList<int>> lastMinutes;
        for (const Alert& alert : alerts) {
            const WatchedStock& stock = stocks[stockAt.value(alert.code)];
            QList<int>& last = lastMinutes[alert.code];
            if (last.isEmpty())
                last = QList<int>(stock.rules.size(), -1);
            if (const qsizetype r = stock.rules.indexOf(alert.rule); r >= 0)
                last[r] = alert.minute;
        }
        for (auto it = lastMinutes.cbegin(); it != lastMinutes.cend(); ++it) {
            QList<RuleHistory>& rules = history.rules[it.key()];
            for (qsizetype r = 0; r < it->size(); ++r) {
                if (it->at(r) < 0)
                    continue;
                ++rules[r].days;
                rules[r].lastDay = day;
                rules[r].lastMinute = it->at(r);
            }
        }
        if (each)
            each(day, alerts);
    }
    return history;
}

} // namespace vantorel
