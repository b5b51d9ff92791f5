/*
 * Converts a watch list between its JSON file form and WatchedStock values, and keeps the file for
 * WatchListFile. parseWatchList checks the top object, then each stock through parseStock and each
 * rule through parseRule, stopping at the first fault with its reason in error. watchListJson
 * writes the same shape back, with the value key only where parseRule accepts one. WatchListFile
 * remembers whether its last load succeeded, and save refuses to write over a file that load could
 * not read.
 */
#include "watch/WatchRules.h"

#include "common/BoundedFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace vantorel {

namespace {

// The kinds that kindNamed searches; a kind left out here could never be read from a file.
constexpr WatchRule::Kind kKinds[] = {WatchRule::Kind::TopTenBuy, WatchRule::Kind::TopTenSell,
                                      WatchRule::Kind::SumUp, WatchRule::Kind::SumDown,
                                      WatchRule::Kind::Jump};

// Maps a file name back to its kind through ruleName itself, so reading and writing use the same
// names. An unknown name gives nothing.
std::optional<WatchRule::Kind> kindNamed(const QString& name) {
    for (const WatchRule::Kind kind : kKinds) {
        if (ruleName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

// The keys an object may have; any other would be lost when the file is written again.
bool hasOnlyKeys(const QJsonObject& object, const QStringList& keys) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!keys.contains(it.key()))
            return false;
    }
    return true;
}

std::optional<WatchRule> parseRule(const QJsonValue& value, QString* error) {
    if (!value.isObject()) {
        *error = QStringLiteral("조건이 JSON 객체가 아닙니다");
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    // A missing or non-string "rule" gives a name that matches no kind, and is refused below.
    const std::optional<WatchRule::Kind> kind = kindNamed(object.value(QStringLiteral("rule")).toString());
    if (!kind) {
        *error = QStringLiteral("알 수 없는 조건입니다: ") +
                 QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        return std::nullopt;
    }
    WatchRule rule{*kind, 0};
    if (!WatchRule::hasValue(*kind)) {
        // Kinds without a value accept only the "rule" key, so a stray "value" is refused rather
        // than dropped at the next save.
        if (!hasOnlyKeys(object, {QStringLiteral("rule")})) {
            *error = ruleName(*kind) + QStringLiteral(" 조건에는 값이 없어야 합니다");
            return std::nullopt;
        }
        return rule;
    }
    const QJsonValue number = object.value(QStringLiteral("value"));
    // Anything but a number reads as NaN, which the finite test below refuses.
    const double v = number.toDouble(std::nan(""));
    // The finite, integral and 4e18 tests come before the qint64 cast, so the cast only ever sees
    // a whole number that fits. Examples: 1.5 fails the floor test; 3e9 gets through the cast but
    // not isRuleValue's 32-bit ceiling; a jump of 0 fails its floor of 1.
    if (!hasOnlyKeys(object, {QStringLiteral("rule"), QStringLiteral("value")}) || !number.isDouble() ||
        !std::isfinite(v) || std::floor(v) != v || std::fabs(v) > 4e18 || !isRuleValue(*kind, qint64(v))) {
        *error = ruleName(*kind) + QStringLiteral(" 조건의 값이 올바르지 않습니다: ") +
                 QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        return std::nullopt;
    }
    // The value is within qint32 by now, so narrowing keeps it unchanged.
    rule.value = qint32(v);
    return rule;
}

std::optional<WatchedStock> parseStock(const QJsonValue& value, QString* error) {
    // toObject on a non-object gives an empty object, and the isObject test in the same condition
    // still refuses it.
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !hasOnlyKeys(object, {QStringLiteral("code"), QStringLiteral("rules")}) ||
        !object.value(QStringLiteral("code")).isString() ||
        !object.value(QStringLiteral("rules")).isArray()) {
        *error = QStringLiteral("종목마다 \"code\"와 \"rules\"만 있어야 합니다");
        return std::nullopt;
    }
    WatchedStock stock{object.value(QStringLiteral("code")).toString(), {}};
    if (!isStockCode(stock.code)) {
        *error = QStringLiteral("종목코드가 올바르지 않습니다: ") + stock.code.left(20);
        return std::nullopt;
    }
    const QJsonArray rules = object.value(QStringLiteral("rules")).toArray();
    // The count is checked before any rule is parsed.
    if (rules.size() > kMostRulesPerStock) {
        *error = QStringLiteral("%1: 조건은 종목마다 %2개까지입니다").arg(stock.code).arg(kMostRulesPerStock);
        return std::nullopt;
    }
    for (const QJsonValue& r : rules) {
        const std::optional<WatchRule> rule = parseRule(r, error);
        if (!rule) {
            *error = stock.code + QStringLiteral(": ") + *error;
            return std::nullopt;
        }
        stock.rules.append(*rule);
    }
    return stock;
}

} // namespace

QString ruleName(WatchRule::Kind kind) {
    switch (kind) {
    case WatchRule::Kind::TopTenBuy:
        return QStringLiteral("top10-buy");
    case WatchRule::Kind::TopTenSell:
        return QStringLiteral("top10-sell");
    case WatchRule::Kind::SumUp:
        return QStringLiteral("sum-up");
    case WatchRule::Kind::SumDown:
        return QStringLiteral("sum-down");
    case WatchRule::Kind::Jump:
        break;
    }
    // Jump leaves the switch and lands here, so any value outside the listed kinds also gets
    // "jump".
    return QStringLiteral("jump");
}

QString describeRule(const WatchRule& rule) {
    // Formatted once, with Korean grouping; the top-ten texts ignore it.
    const QString value = QLocale(QLocale::Korean).toString(rule.value);
    switch (rule.kind) {
    case WatchRule::Kind::TopTenBuy:
        return QStringLiteral("매수 상위 10 진입");
    case WatchRule::Kind::TopTenSell:
        return QStringLiteral("매도 상위 10 진입");
    case WatchRule::Kind::SumUp:
        return QStringLiteral("매수합 %1 이상").arg(value);
    case WatchRule::Kind::SumDown:
        return QStringLiteral("매수합 %1 이하").arg(value);
    case WatchRule::Kind::Jump:
        break;
    }
    return QStringLiteral("매수합 %1 이상 변동").arg(value);
}

bool isStockCode(const QString& code) {
    // Exactly six characters. Example: "005930" passes, while a five-digit code fails here. A
    // full-width digit fails the 0x7F test below even though isLetterOrNumber accepts it.
    if (code.size() != 6)
        return false;
    for (const QChar c : code) {
        if (c.unicode() > 0x7F || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

bool isRuleValue(WatchRule::Kind kind, qint64 value) {
    if (!WatchRule::hasValue(kind))
        return value == 0;
    // 매수합 is read as a 32-bit count; a jump of 0 would alert at every result.
    const qint64 lowest = kind == WatchRule::Kind::Jump ? 1 : -qint64(std::numeric_limits<qint32>::max());
    return value >= lowest && value <= std::numeric_limits<qint32>::max();
}

std::optional<QList<WatchedStock>> parseWatchList(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("JSON이 아닙니다: ") + parseError.errorString();
        return std::nullopt;
    }
    // object() of an array document is empty, and the isObject test refuses it.
    const QJsonObject top = doc.object();
    if (!doc.isObject() || !hasOnlyKeys(top, {QStringLiteral("stocks")}) ||
        !top.value(QStringLiteral("stocks")).isArray()) {
        *error = QStringLiteral("관심종목 파일이 아닙니다 (\"stocks\" 목록만 있어야 합니다)");
        return std::nullopt;
    }
    const QJsonArray stocks = top.value(QStringLiteral("stocks")).toArray();
    // The limit is checked before any stock is parsed.
    if (stocks.size() > kMostWatchedStocks) {
        *error = QStringLiteral("관심종목은 %1개까지입니다").arg(kMostWatchedStocks);
        return std::nullopt;
    }
    QList<WatchedStock> list;
    for (const QJsonValue& value : stocks) {
        std::optional<WatchedStock> stock = parseStock(value, error);
        if (!stock)
            return std::nullopt;
        // Each code is compared with every earlier one, and the first repeat is named in the
        // error.
        for (const WatchedStock& seen : std::as_const(list)) {
            if (seen.code == stock->code) {
                *error = QStringLiteral("종목이 두 번 있습니다: ") + stock->code;
                return std::nullopt;
            }
        }
        list.append(std::move(*stock));
    }
    // Stocks keep the file's order, which is also the order the grids show.
    return list;
}

QByteArray watchListJson(const QList<WatchedStock>& stocks) {
    // QJsonObject writes its keys sorted, which is the file's order: code before
    // rules, rule before value.
    QJsonArray array;
    for (const WatchedStock& stock : stocks) {
        QJsonArray rules;
        for (const WatchRule& rule : stock.rules) {
            QJsonObject object{{QStringLiteral("rule"), ruleName(rule.kind)}};
            // The value key is written only for kinds that take one, matching what parseRule
            // accepts.
            if (WatchRule::hasValue(rule.kind))
                object.insert(QStringLiteral("value"), rule.value);
            rules.append(object);
        }
        array.append(QJsonObject{{QStringLiteral("code"), stock.code}, {QStringLiteral("rules"), rules}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("stocks"), array}}).toJson(QJsonDocument::Indented);
}

std::optional<QList<WatchedStock>> readWatchListFile(const QString& path, QString* error) {
    // Reads at most kLongestWatchListFile bytes; when the read fails, readBoundedFile's reason is
    // left in error.
    const std::optional<QByteArray> bytes = readBoundedFile(path, kLongestWatchListFile, error);
    if (!bytes)
        return std::nullopt;
    return parseWatchList(*bytes, error);
}

WatchListFile::WatchListFile(QString path)
    : m_path(std::move(path)) {}

QList<WatchedStock> WatchListFile::load() {
    // Each load starts over, so the problem and the write permission reflect only this read.
    m_problem.clear();
    m_mayWrite = true;
    if (!QFileInfo::exists(m_path))
        return {};
    QString error;
    std::optional<QList<WatchedStock>> stocks = readWatchListFile(m_path, &error);
    if (stocks)
        return *stocks;
    // What could not be read would be lost by writing over it.
    m_mayWrite = false;
    m_problem = QStringLiteral("관심종목 파일을 읽을 수 없어 변경 내용을 저장하지 않습니다: %1 (%2)")
                    .arg(m_path, error);
    return {};
}

bool WatchListFile::save(const QList<WatchedStock>& stocks) {
    // After a failed load nothing is written, and the load's problem text stays as it was.
    if (!m_mayWrite)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // save leaves the old file whole.
    QSaveFile file(m_path);
    const QByteArray bytes = watchListJson(stocks);
    // A short write also counts as a failure. Any failing step keeps a reason, worded by
    // whyNotWritten.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_problem = QStringLiteral("관심종목 파일을 저장하지 못했습니다: %1 (%2)")
                        .arg(m_path, whyNotWritten(m_path, file.errorString()));
        return false;
    }
    // A successful save clears the reason of an earlier failed save.
    m_problem.clear();
    return true;
}

} // namespace vantorel
