#pragma once

#include "archive/DayArchive.h"
#include "common/Colours.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vantorel {

// One stock over the days kept, newest first.
using StockDays = QList<StockDaySeries>;

// The stock's series of the last `lastDays` days the archive keeps, newest
// first. A day whose index does not read is left out and named in *problems.
StockDays readStockDays(const DayArchive& archive, const QString& code, int lastDays,
                        QStringList* problems = nullptr);

// Whether both files of the minute are kept.
bool hasBothFiles(const StockDaySeries& series, int minuteIndex);
// 총매수 − 총매도 of the minute, wide enough for any two counts.
qint64 balanceAt(const StockDaySeries& series, int minuteIndex);

// The balance the heat map's strongest colour stands for: the largest one of
// the first `shown` days (a minute with both files), rounded up to 1, 2 or 5
// times a power of ten so that the legend reads plainly; 1 when every balance
// is 0.
qint64 heatScale(const StockDays& days, qsizetype shown);
// How a minute's colour deepens with its balance: in proportion (linear), or
// with the balance's square root, which lifts small balances so that a quiet
// day shows beside a busy one.
enum class ColourScale { Linear, SquareRoot };
// A minute's colour: white at a balance of 0, deepening to the program's red
// (buy) or blue (sell) at the scale and beyond.
Rgb heatColour(qint64 balance, qint64 scale, ColourScale colourScale = ColourScale::Linear);
// The same for a minute of a day: grey without both files, white before a
// late opening (nothing is missing there).
Rgb heatColour(const StockDaySeries& series, int minuteIndex, qint64 scale,
               ColourScale colourScale = ColourScale::Linear);
// The legend's name of the colour scale.
QString colourScaleText(ColourScale colourScale);
// "HH:MM" of a minute's index.
QString keptMinuteText(int minuteIndex);
// What hovering a minute tells: the day, the minute and both counts.
QString describeMinute(const StockDaySeries& series, int minuteIndex);

} // namespace vantorel
