/*
 * Reads a stock's recent days from the archive and turns each day's per-minute buy and sell counts
 * into heat-map colours and hover text. readStockDays collects the series, heatScale picks one
 * scale over the shown days, and heatColour maps each minute's buy-minus-sell balance onto that
 * scale, so every shown row shares it. A minute holding kNoFile on either side counts as missing.
 * Such a minute is grey unless it falls before that day's opening on the exchange calendar, in
 * which case it is white.
 */
#include "live/StockDays.h"

#include "common/ExchangeCalendar.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {

QString countText(qint32 count) {
    return count == StockDaySeries::kNoFile ? QStringLiteral("파일 없음")
                                            : QLocale(QLocale::Korean).toString(count);
}

int blend(int from, int to, double share) {
    // Rounds to the nearest integer: blend(255, 0, 0.5) gives 127.5, which lround makes 128.
    return int(std::lround(from + (to - from) * share));
}

// A minute before a late opening (the exchange's built-in calendar): no file
// is missing there.
bool beforeOpening(const StockDaySeries& series, int minuteIndex) {
    // Built on first use and shared by every later call.
    static const ExchangeCalendar calendar;
    const ExchangeDay day = calendar.day(series.date);
    // The value is the hour times 100 plus the minute, which / 100 and % 100 split apart.
    const int minute = keptMinuteTime(minuteIndex);
    // On a day that is not open, no minute counts as before the opening.
    return day.open && QTime(minute / 100, minute % 100) < day.opening;
}

} // namespace

StockDays readStockDays(const DayArchive& archive, const QString& code, int lastDays, QStringList* problems) {
    const QList<QDate> kept = archive.days(problems);
    StockDays days;
    // Walks the kept dates from the end of the list. Dates whose series cannot be read are
    // reported and do not count toward lastDays, so earlier dates in the list take their place.
    for (qsizetype i = kept.size() - 1; i >= 0 && days.size() < lastDays; --i) {
        QString why;
        if (std::optional<StockDaySeries> series = archive.stockSeries(kept[i], code, &why))
            days.append(std::move(*series));
        else if (problems)
            problems->append(kept[i].toString(Qt::ISODate) + QStringLiteral(": ") + why);
    }
    return days;
}

bool hasBothFiles(const StockDaySeries& series, int minuteIndex) {
    return series.buy.at(minuteIndex) != StockDaySeries::kNoFile &&
           series.sell.at(minuteIndex) != StockDaySeries::kNoFile;
}

qint64 balanceAt(const StockDaySeries& series, int minuteIndex) {
    // Any negative count counts as zero, and the difference is taken in 64 bits.
    return qint64(std::max(series.buy.at(minuteIndex), 0)) - qint64(std::max(series.sell.at(minuteIndex), 0));
}

qint64 heatScale(const StockDays& days, qsizetype shown) {
    qint64 largest = 0;
    // Only the first shown days, and only minutes with both files, decide the scale.
    for (qsizetype d = 0; d < std::min(shown, days.size()); ++d) {
        const StockDaySeries& series = days[d];
        for (int m = 0; m < kKeptMinutes; ++m) {
            if (hasBothFiles(series, m))
                largest = std::max(largest, std::abs(balanceAt(series, m)));
        }
    }
    // Rounds the largest balance up to 1, 2 or 5 times a power of ten: 37 becomes 50, 200 stays
    // 200, and a largest balance of 0 gives 1.
    for (qint64 power = 1;; power *= 10) {
        for (const qint64 step : {1, 2, 5}) {
            if (step * power >= largest)
                return step * power;
        }
    }
}

Rgb heatColour(qint64 balance, qint64 scale, ColourScale colourScale) {
    // The share of the scale, capped at 1; a scale of 0 or less is treated as 1.
    double share = std::min(1.0, double(std::abs(balance)) / double(std::max<qint64>(scale, 1)));
    if (colourScale == ColourScale::SquareRoot)
        share = std::sqrt(share);
    // Zero and buy-heavy balances lean red and sell-heavy ones blue; a zero share stays white
    // either way.
    const Rgb full = balance >= 0 ? kRed : kPureBlue;
    return {blend(kWhite.red, full.red, share), blend(kWhite.green, full.green, share),
            blend(kWhite.blue, full.blue, share)};
}

Rgb heatColour(const StockDaySeries& series, int minuteIndex, qint64 scale, ColourScale colourScale) {
    if (hasBothFiles(series, minuteIndex))
        return heatColour(balanceAt(series, minuteIndex), scale, colourScale);
    // A missing minute before a late opening is white, and any other missing minute is grey.
    return beforeOpening(series, minuteIndex) ? kWhite : kGrey;
}

QString colourScaleText(ColourScale colourScale) {
    return colourScale == ColourScale::SquareRoot ? QStringLiteral("제곱근 눈금")
                                                  : QStringLiteral("선형 눈금");
}

QString keptMinuteText(int minuteIndex) {
    const int minute = keptMinuteTime(minuteIndex);
    return QStringLiteral("%1:%2")
        .arg(minute / 100, 2, 10, QLatin1Char('0'))
        .arg(minute % 100, 2, 10, QLatin1Char('0'));
}

QString describeMinute(const StockDaySeries& series, int minuteIndex) {
    QString text = series.date.toString(Qt::ISODate) + QLatin1Char(' ') + keptMinuteText(minuteIndex);
    // A missing minute before the opening shows only its date, its time and the note.
    if (!hasBothFiles(series, minuteIndex) && beforeOpening(series, minuteIndex))
        return text + QStringLiteral("\n개장 전");
    text += QStringLiteral("\n총매수 ") + countText(series.buy.at(minuteIndex));
    text += QStringLiteral("\n총매도 ") + countText(series.sell.at(minuteIndex));
    // The difference appears only when both files exist; a missing side shows its no-file text
    // instead.
    if (hasBothFiles(series, minuteIndex))
        text += QStringLiteral("\n차이 ") + QLocale(QLocale::Korean).toString(balanceAt(series, minuteIndex));
    return text;
}

} // namespace vantorel
