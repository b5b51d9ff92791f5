/*
 * Turns successive result tables into alerts. statesOf reads each row's code, name and 매수합 into a
 * StockState and marks the codes that the top-10 window's buy and sell lists hold. feed then
 * compares each watched stock's new state with the one kept from the previous call, and asks
 * ruleAlerts whether each rule crossed. m_previous is replaced wholesale after every feed, so
 * results must be fed in time order. m_names only grows, so alerts keep a name for stocks that
 * have left the result.
 */
#include "watch/AlertEngine.h"

#include "comparison/Comparison.h"
#include "live/TopTen.h"

#include <cstdlib>

namespace vantorel {

namespace {

// Columns of the result table read here: code, name and the 매수합 cell.
constexpr int kCode = 0;
constexpr int kName = 1;
constexpr int kBalance = 4;

} // namespace

// For example, SumUp at 1000 alerts going from 999 to 1000 but not from 1000 to 1200, and Jump at
// 100 alerts going from 50 to -60, since the difference is 110.
bool ruleAlerts(const WatchRule& rule, qint32 before, bool wasListed, qint32 now, bool isListed) {
    switch (rule.kind) {
    case WatchRule::Kind::TopTenBuy:
    case WatchRule::Kind::TopTenSell:
        return !wasListed && isListed;
    case WatchRule::Kind::SumUp:
        return before < rule.value && now >= rule.value;
    case WatchRule::Kind::SumDown:
        return before > rule.value && now <= rule.value;
    case WatchRule::Kind::Jump:
        break;
    }
    // Wide enough for any two 32-bit sums.
    return std::abs(qint64(now) - qint64(before)) >= rule.value;
}

QHash<QString, AlertEngine::StockState> AlertEngine::statesOf(const TextGrid& result) {
    QHash<QString, StockState> states;
    states.reserve(result.rowCount());
    // A code listed twice counts as its first row, the higher 매수합.
    for (int r = 1; r < result.rowCount(); ++r) {
        // Row 0 is skipped here and in the top-10 lists below, and rows without a code are
        // ignored.
        const QString& code = result.cellText(kCode, r);
        if (!code.isEmpty() && !states.contains(code))
            states.insert(code,
                          {result.cellText(kName, r), readCount(result.cellText(kBalance, r)), false, false});
    }
    // The lists exactly as the top-10 window makes them under "매수 매도 상위".
    TopTen lists;
    lists.refresh(result, TopTen::Strongest, 0, 0);
    for (int r = 1; r < lists.buy().rowCount(); ++r) {
        // A listed code without a row state (an empty code) is ignored.
        if (auto it = states.find(lists.buy().cellText(kCode, r)); it != states.end())
            it->inBuyList = true;
    }
    for (int r = 1; r < lists.sell().rowCount(); ++r) {
        if (auto it = states.find(lists.sell().cellText(kCode, r)); it != states.end())
            it->inSellList = true;
    }
    return states;
}

QList<Alert> AlertEngine::feed(const QList<WatchedStock>& stocks, const TextGrid& result, int minute) {
    return feed(stocks, statesOf(result), minute);
}

QList<Alert> AlertEngine::feed(const QList<WatchedStock>& stocks, QHash<QString, StockState> now,
                               int minute) {
    // Names are updated before matching, so an alert carries this result's name, or the last one
    // seen if the stock is absent.
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!it->name.isEmpty())
            m_names.insert(it.key(), it->name);
    }
    QList<Alert> alerts;
    for (const WatchedStock& stock : stocks) {
        // value() gives a default state for an unseen code: 매수합 0 and outside both lists.
        const StockState before = m_previous.value(stock.code);
        const StockState after = now.value(stock.code);
        for (const WatchRule& rule : stock.rules) {
            const bool sell = rule.kind == WatchRule::Kind::TopTenSell;
            if (ruleAlerts(rule, before.sum, sell ? before.inSellList : before.inBuyList, after.sum,
                           sell ? after.inSellList : after.inBuyList))
                alerts.append({minute, stock.code, m_names.value(stock.code), rule, after.sum, before.sum});
        }
    }
    // `now` is taken by value so that it can be moved in here without a copy.
    m_previous = std::move(now);
    return alerts;
}

} // namespace vantorel
