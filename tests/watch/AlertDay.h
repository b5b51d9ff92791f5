#pragma once

#include "support/KeptDays.h"
#include "support/Snapshots.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace vantorel::test {

// A morning of results that walks every alert rule: a stock entering the
// top-10 lists (and again after leaving), 매수합 crossing up and down, moving
// by N either way, a condition that stays true (no repeat), a stock absent
// from a minute, a missing and an undecodable minute. The engine, the main
// window and `vantorel-cli alerts` all run it.
struct AlertMinute {
    int minute; // hour × 100 + minute
    enum Files { Present, Missing, Broken } files = Present;
    // Watched stocks present that minute: code, name, 매수합.
    QList<std::tuple<QByteArray, QByteArray, int>> stocks = {};
};

inline const QList<AlertMinute>& alertDay() {
    static const QList<AlertMinute> day{
        {900, AlertMinute::Present, {{"111111", "가나전자", 50}, {"333333", "마바증권", 150}}},
        {901,
         AlertMinute::Present,
         {{"111111", "가나전자", 600}, {"222222", "다라화학", -300}, {"333333", "마바증권", 150}}},
        {902, AlertMinute::Missing},
        {903,
         AlertMinute::Present,
         {{"111111", "가나전자", 650}, {"222222", "다라화학", -250}, {"333333", "마바증권", 90}}},
        {904, AlertMinute::Broken},
        {905,
         AlertMinute::Present,
         {{"111111", "가나전자", 100}, {"222222", "다라화학", 0}, {"333333", "마바증권", 90}}},
        {906, AlertMinute::Present, {{"111111", "가나전자", 700}, {"333333", "마바증권", 150}}},
    };
    return day;
}

// The watch list's file for the day.
inline QByteArray alertDayRules() {
    return R"({"stocks":[
  {"code":"111111","rules":[{"rule":"top10-buy"},{"rule":"sum-up","value":500},{"rule":"jump","value":300}]},
  {"code":"222222","rules":[{"rule":"top10-sell"},{"rule":"sum-down","value":-200}]},
  {"code":"333333","rules":[{"rule":"sum-up","value":100}]}
]})";
}

// What the day alerts: minute, code, rule, 매수합.
inline QStringList alertDayExpected() {
    return {
        QStringLiteral("0900 333333 sum-up 150"),      QStringLiteral("0901 111111 top10-buy 600"),
        QStringLiteral("0901 111111 sum-up 600"),      QStringLiteral("0901 111111 jump 600"),
        QStringLiteral("0901 222222 top10-sell -300"), QStringLiteral("0901 222222 sum-down -300"),
        QStringLiteral("0905 111111 jump 100"),        QStringLiteral("0906 111111 top10-buy 700"),
        QStringLiteral("0906 111111 sum-up 700"),      QStringLiteral("0906 111111 jump 700"),
        QStringLiteral("0906 333333 sum-up 150"),
    };
}

// The minute's buy and sell snapshot lines: 24 other stocks with 매수합 15,
// 25, … 245 fill both top-10 lists, then the watched stocks (a positive 매수합
// on the buy side, a negative one on the sell side, 0 on both with 5 each).
inline std::pair<QList<QByteArray>, QList<QByteArray>> alertDayLines(const AlertMinute& m) {
    const QByteArray time = QByteArray::number(m.minute * 100).rightJustified(6, '0');
    QList<QByteArray> buy;
    QList<QByteArray> sell;
    for (int i = 0; i < 24; ++i)
        buy << time + ",9000" + QByteArray::number(i).rightJustified(2, '0') + ",채움" +
                   QByteArray::number(i) + "," + QByteArray::number(15 + 10 * i);
    for (const auto& [code, name, sum] : m.stocks) {
        const QByteArray head = time + "," + code + "," + name + ",";
        if (sum >= 0)
            buy << head + QByteArray::number(sum == 0 ? 5 : sum);
        if (sum <= 0)
            sell << head + QByteArray::number(sum == 0 ? 5 : -sum);
    }
    return {buy, sell};
}

inline QString alertDayStem(int minute) {
    return QStringLiteral("20250701_%1").arg(minute, 4, 10, QLatin1Char('0'));
}

// The day's files as the data server would have stored them in `folder`.
inline bool writeAlertDay(const QString& folder, const AlertMinute& m) {
    if (m.files == AlertMinute::Missing)
        return true;
    const auto [buy, sell] = alertDayLines(m);
    const QString stem = alertDayStem(m.minute);
    const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("B") + stem + QStringLiteral(".dat"),
         m.files == AlertMinute::Broken ? QByteArray("\xff\xfe not even text") : snapshotFile(buy)},
        {QStringLiteral("S") + stem + QStringLiteral(".dat"), snapshotFile(sell)}};
    for (const auto& [name, bytes] : files) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// The day's files kept in an archive under another date; the broken minute
// is left out, as the archive keeps what does not decode as a file that lists
// nothing.
inline void keepAlertDay(DayArchiveWriter& writer, const QDate& day) {
    for (const AlertMinute& m : alertDay()) {
        if (m.files != AlertMinute::Present)
            continue;
        const auto [buy, sell] = alertDayLines(m);
        keepSnapshot(writer, 'B', day, m.minute, buy);
        keepSnapshot(writer, 'S', day, m.minute, sell);
    }
}

} // namespace vantorel::test
