#pragma once

#include <QList>
#include <QString>

namespace vantorel {

// A stock as the day's files name it.
struct StockEntry {
    QString code;
    QString name;
    friend bool operator==(const StockEntry&, const StockEntry&) = default;
};

// The stocks a member typing `query` may mean, at most `limit` of them, in
// this order: the stock whose code is the query, the codes that start with
// it, the names that start with it, the names that hold it from a later
// character on; by code within each group, each stock once, in its first
// group. In a name, a Hangul initial consonant (ㄱ … ㅎ, the doubled ones
// included) stands for any syllable that starts with it; every other
// character stands only for itself. An empty query offers nothing.
QList<StockEntry> findStocks(const QString& query, const QList<StockEntry>& stocks, int limit);

} // namespace vantorel
