#pragma once

#include "common/TextGrid.h"
#include "watch/WatchRules.h"

#include <QHash>
#include <QList>
#include <QString>

namespace vantorel {

// One rule of a watched stock that held at a result and not at the one before.
struct Alert {
    int minute = 0; // the result's hour × 100 + minute
    QString code;
    QString name; // as the result names the stock; empty when it is absent
    WatchRule rule;
    qint32 value = 0;    // the stock's 매수합 at this result
    qint32 previous = 0; // and at the previous result (0 before the first)
    friend bool operator==(const Alert&, const Alert&) = default;
};

// Whether the rule alerts between two results: the stock's 매수합 and whether
// it stood in the rule's top-10 list (buy for every rule but the sell list's)
// before and now.
bool ruleAlerts(const WatchRule& rule, qint32 before, bool wasListed, qint32 now, bool isListed);

// Runs a watch list's rules over one result table after another. A stock
// absent from a result counts as 매수합 0 and outside both top-10 lists; the
// first result compares with that. Each alert marks a change between two
// consecutive results, so a condition that stays true does not alert again.
class AlertEngine {
public:
    // What a result says of one stock.
    struct StockState {
        QString name;
        qint32 sum = 0;
        bool inBuyList = false;
        bool inSellList = false;
    };

    // The alerts of a new result (a table as "결과" builds it, sorted by 매수합)
    // for the stocks, in their order, each stock's rules in their order.
    QList<Alert> feed(const QList<WatchedStock>& stocks, const TextGrid& result, int minute);
    // The same for a result already read into each listed stock's state, by
    // code (a stock not in it is absent from the result).
    QList<Alert> feed(const QList<WatchedStock>& stocks, QHash<QString, StockState> now, int minute);
    // The stock's 매수합 at the latest result: 0 when it was absent.
    qint32 lastSum(const QString& code) const { return m_previous.value(code).sum; }
    // The name the latest result that had the stock gave it.
    QString lastName(const QString& code) const { return m_names.value(code); }
    // Forgets every result, as at the start of the day.
    void reset() {
        m_previous.clear();
        m_names.clear();
    }

private:
    static QHash<QString, StockState> statesOf(const TextGrid& result);

    // Every stock of the latest result, so that a stock watched from now on
    // compares with it too.
    QHash<QString, StockState> m_previous;
    // A stock that left the result keeps its name in the alerts and the window.
    QHash<QString, QString> m_names;
};

} // namespace vantorel
