#pragma once

#include "Common.h"

#include <QDate>
#include <QStringList>

#include <functional>

namespace vantorel::cli {

// vantorel-cli replay: the auto mode's work over an earlier day, minute by
// minute on a replay clock, from a data server or a folder `follow` wrote.
int replay(QStringList args, bool json);

// The minutes from `from` to `until` (hour × 100 + minute, both included), in
// time order.
QList<int> replayMinutes(int from, int until);

// The line replay prints for a minute: {"minute":"HHMM","rows":N,"top":[…]}
// with the first ten stock rows of the result (rows counts the stock rows, the
// title row left out), or {"minute":"HHMM","skipped":"…"}; in text, the same
// as a heading line and one line per listed row.
QStringList replayLines(const MinuteResult& minute, bool json);

// The archive path at --speed 0: each minute's result, in order, handed to
// `each` as fast as the files are read.
void replayArchive(const QString& folder, const QDate& date, const QList<int>& minutes,
                   const std::function<void(const MinuteResult&)>& each);

} // namespace vantorel::cli
