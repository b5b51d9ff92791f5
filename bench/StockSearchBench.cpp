// A key press in a code field: the day's 2,500 stocks searched for what the
// member has typed so far, by code, name and Hangul initials.
#include "live/StockSearch.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

// 2,500 names of two to eight syllables, some with Latin letters and digits,
// every tenth a preferred share (우), codes in order as the day index gives them.
const QList<StockEntry>& market() {
    static const QList<StockEntry> stocks = [] {
        const QString syllables =
            QStringLiteral("삼성전자현대차기아엘지화학에스케이하이닉스포스코카카오네이버셀트리온"
                           "한국전력신한금융케이비우리은행롯데지주씨제이제일제당두산에너빌리티");
        const QStringList latin = {QStringLiteral("KODEX "), QStringLiteral("TIGER "), QStringLiteral("SK"),
                                   QStringLiteral("LG"), QStringLiteral("ACE 200")};
        QRandomGenerator random(17);
        QList<StockEntry> list;
        for (int i = 0; i < 2500; ++i) {
            QString name = i % 7 == 0 ? latin[random.bounded(latin.size())] : QString();
            const int length = 2 + random.bounded(7);
            for (int s = 0; s < length; ++s)
                name += syllables[random.bounded(syllables.size())];
            if (i % 10 == 9)
                name += QStringLiteral("우");
            list.append({QStringLiteral("%1").arg(i * 397 % 1000000, 6, 10, QLatin1Char('0')), name});
        }
        std::sort(list.begin(), list.end(),
                  [](const StockEntry& a, const StockEntry& b) { return a.code < b.code; });
        return list;
    }();
    return stocks;
}

const QStringList kQueries = {QStringLiteral("0"),       QStringLiteral("0059"), QStringLiteral("삼"),
                              QStringLiteral("삼성"),    QStringLiteral("ㅅ"),   QStringLiteral("ㅅㅅㅈㅈ"),
                              QStringLiteral("삼ㅅ"),    QStringLiteral("전자"), QStringLiteral("KODEX"),
                              QStringLiteral("없는이름")};

void searchPerKeyPress(benchmark::State& state) {
    const QList<StockEntry>& stocks = market();
    const QString query = kQueries[state.range(0)];
    state.SetLabel(query.toStdString());
    qsizetype offered = 0;
    for (auto _ : state) {
        const QList<StockEntry> offers = findStocks(query, stocks, 20);
        offered = offers.size();
        benchmark::DoNotOptimize(offers);
    }
    state.counters["offers"] = double(offered);
}
BENCHMARK(searchPerKeyPress)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

} // namespace
