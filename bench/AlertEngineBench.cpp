// The watch list's rules on one new result: a full day's table of 2,500 stocks
// and the most stocks a list may hold, every rule on each.
#include "comparison/GridRoutines.h"
#include "watch/AlertEngine.h"

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

constexpr int kStocks = 2500;

// A sorted table whose balances shift by `shift` between minutes, so that
// rules keep crossing.
TextGrid resultTable(int shift) {
    TextGrid result;
    resetGrid(result, 5);
    result.reserveRows(kStocks + 1);
    for (int i = 0; i < kStocks; ++i) {
        const int sum = (kStocks - i) * 3 - 3000 + shift;
        result.appendRow({QString::number(100000 + i), QStringLiteral("종목%1").arg(i),
                          QString::number(std::max(sum, 0)), QString::number(std::max(-sum, 0)),
                          QString::number(sum)});
    }
    return result;
}

void BM_AlertsOfOneResult(benchmark::State& state) {
    QList<WatchedStock> stocks;
    for (int i = 0; i < kMostWatchedStocks; ++i)
        stocks.append({QString::number(100000 + i * 12),
                       {{WatchRule::Kind::TopTenBuy, 0},
                        {WatchRule::Kind::TopTenSell, 0},
                        {WatchRule::Kind::SumUp, 1000},
                        {WatchRule::Kind::SumDown, -1000},
                        {WatchRule::Kind::Jump, 200}}});
    const TextGrid results[2] = {resultTable(0), resultTable(400)};
    AlertEngine engine;
    qsizetype alerts = 0;
    int minute = 0;
    for (auto _ : state) {
        alerts += engine.feed(stocks, results[minute % 2], 900 + minute).size();
        ++minute;
    }
    state.counters["alerts/result"] = double(alerts) / double(minute);
}
BENCHMARK(BM_AlertsOfOneResult)->Unit(benchmark::kMicrosecond);

} // namespace
