#pragma once

#include "common/ExchangeCalendar.h"
#include "common/TextGrid.h"
#include "snapshots/TransferEngine.h"

#include <QDate>
#include <QJsonValue>

#include <optional>
#include <utility>
#include <vector>

namespace vantorel::cli {

// The snapshot grid a load gives: reset to one empty row of four columns, then
// filled from the decoded lines; nothing (the reason on standard error) when
// the file does not decode.
std::optional<TextGrid> loadSnapshot(const QString& path);
// The result table as "결과" builds it from two snapshot grids.
TextGrid resultOf(const TextGrid& buy, const TextGrid& sell);

// One minute of a day in a folder of snapshot files (the layout `follow`
// writes): its result table as "결과" builds it, or why it has none.
struct MinuteResult {
    int minute = 0; // hour × 100 + minute
    std::optional<TextGrid> result;
    QString skipped; // set when there is no result
};
MinuteResult minuteResult(const QString& folder, const QDate& date, int minute);

// The exchange's calendar with the member's corrections beside settings.ini;
// a bad line of those is named on standard error under the command's name.
ExchangeCalendar memberCalendar(const QString& command);

// "stored", "error", "refused", "ignored" (an unknown header) or "failed".
QString outcomeName(TransferReply::Outcome outcome);
// HOST:PORT, the port from 1 to 65535.
std::optional<std::pair<QString, quint16>> parseServer(const QString& text);

// A compact JSON object with its members in the order given (QJsonObject
// would sort them).
QString orderedJson(const std::vector<std::pair<QString, QJsonValue>>& members);

} // namespace vantorel::cli
