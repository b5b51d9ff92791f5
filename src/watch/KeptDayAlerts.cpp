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
    // Where each watched stock stands among the day's series (-1: never listed).
    QHash<QString, int> indexOf;
    for (const WatchedStock& stock : stocks)
        indexOf.insert(stock.code, -1);
    for (int i = 0; i < day.size(); ++i) {
        if (auto it = indexOf.find(day[i].code); it != indexOf.end() && *it < 0)
            *it = i;
    }
    AlertEngine engine;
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
        QHash<QString, AlertEngine::StockState> now;
        for (auto it = indexOf.cbegin(); it != indexOf.cend(); ++it) {
            const int i = it.value();
            if (i < 0 || (day[i].buy[m] == 0 && day[i].sell[m] == 0))
                continue;
            const std::size_t at = std::size_t(i);
            // The result's 매수합 cell holds the difference as a 32-bit count.
            now.insert(it.key(), {day[i].name, qint32(qint64(day[i].buy[m]) - qint64(day[i].sell[m])),
                                  inBuy[at] != 0, inSell[at] != 0});
        }
        alerts += engine.feed(stocks, std::move(now), keptMinuteTime(m));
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
