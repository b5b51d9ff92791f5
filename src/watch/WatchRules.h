#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vantorel {

// One condition a watched stock alerts on.
struct WatchRule {
    enum class Kind {
        TopTenBuy,  // "top10-buy": enters the buy list under "매수 매도 상위"
        TopTenSell, // "top10-sell": enters the sell list under "매수 매도 상위"
        SumUp,      // "sum-up": 매수합 goes from below the value to the value or more
        SumDown,    // "sum-down": 매수합 goes from above the value to the value or less
        Jump,       // "jump": 매수합 moves by the value or more, either way
    };
    Kind kind = Kind::TopTenBuy;
    qint32 value = 0; // SumUp, SumDown and Jump only

    static bool hasValue(Kind kind) {
        return kind == Kind::SumUp || kind == Kind::SumDown || kind == Kind::Jump;
    }
    friend bool operator==(const WatchRule&, const WatchRule&) = default;
};

struct WatchedStock {
    QString code;
    QList<WatchRule> rules; // in the member's order: alerts come in it
    friend bool operator==(const WatchedStock&, const WatchedStock&) = default;
};

// What a file may hold: more would be a foreign file, not a member's list.
inline constexpr qint64 kLongestWatchListFile = 256 * 1024;
inline constexpr int kMostWatchedStocks = 200;
inline constexpr int kMostRulesPerStock = 20;

// The rule's name in the file ("top10-buy", "sum-up", …).
QString ruleName(WatchRule::Kind kind);
// The rule as the member reads it, in Korean, with its value.
QString describeRule(const WatchRule& rule);
// Six ASCII letters or digits, as the data files write a code.
bool isStockCode(const QString& code);
// Whether the value is one the rule takes: a jump of at least 1; any 32-bit
// value for the thresholds.
bool isRuleValue(WatchRule::Kind kind, qint64 value);

// The file's JSON: {"stocks":[{"code":"005930","rules":[{"rule":"sum-up","value":N},…]},…]}.
// Anything else (another shape, an unknown rule or key, a bad code or value, a
// stock twice, more than the limits) is refused: nothing, with the reason in
// `error`.
std::optional<QList<WatchedStock>> parseWatchList(const QByteArray& json, QString* error);
QByteArray watchListJson(const QList<WatchedStock>& stocks);

// The watch list's file, beside settings.ini. A missing file is an empty list.
// A file that exists but cannot be read, or is not a watch list, is never
// written over: the list starts empty and changes are kept for the run only.
class WatchListFile {
public:
    explicit WatchListFile(QString path);

    const QString& path() const { return m_path; }
    // Reads the file; see problem() when it could not.
    QList<WatchedStock> load();
    // Writes the list atomically; false, with problem() set, when it cannot or
    // may not.
    bool save(const QList<WatchedStock>& stocks);
    // Why the list is not kept in the file; empty while it is.
    const QString& problem() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
    bool m_mayWrite = true;
};

// The file whole, as `vantorel-cli alerts` and the window read it: nothing,
// with the reason, when it is missing, unreadable or not a watch list.
std::optional<QList<WatchedStock>> readWatchListFile(const QString& path, QString* error);

} // namespace vantorel
