/*
 * Draws one stock's day as three lines on a white rounded card. setDay stores the title and the
 * minutes and asks for a repaint. paintEvent lays out the title, the plot, the axes and a legend
 * from them. countAxis and timeRange derive both axes from the stored minutes on every call, and
 * countLabels and timeLabels turn them into the text that paintEvent both measures and draws. The
 * labels and the grid lines therefore come from one calculation, and nothing is cached between
 * paints.
 */
#include "live/StockChart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vantorel {

namespace {

// Every x position and time label is counted in minutes since this time.
const QTime kOpen(9, 0);
// The time axis shows at least ten minutes, an hour before the first row.
constexpr int kShortestDayMinutes = 10;
// With no minutes the time axis runs from 09:00 to 10:00.
constexpr int kEmptyDayMinutes = 60;
constexpr int kTimeLabels = 5;
// Upper bound on the number of intervals: countAxis picks the smallest 1-2-5 step that covers the
// span in at most this many.
constexpr int kMostCountSteps = 5;
constexpr int kMargin = 12;

// The value of the third line, negative when sells outnumber buys.
qint64 difference(const StockChart::Minute& minute) {
    return minute.buy - minute.sell;
}

} // namespace

StockChart::StockChart(QWidget* parent)
    : QWidget(parent) {
    // The widget is not marked opaque, so what lies under the corners the rounded card leaves
    // uncovered still shows the parent.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

const QList<StockChart::Line>& StockChart::lines() {
    // Built once. Each entry's index is the line index that paintEvent uses to pick buy, sell or
    // difference, so the order must stay as it is.
    static const QList<Line> lines{{QStringLiteral("매수"), QColor(255, 0, 0)},
                                   {QStringLiteral("매도"), QColor(0, 0, 255)},
                                   {QStringLiteral("총매수"), QColor(0, 0, 0)}};
    return lines;
}

void StockChart::setDay(const QString& title, QList<Minute> minutes) {
    m_title = title;
    m_minutes = std::move(minutes);
    // Schedules a repaint, and both axes are worked out again from the new minutes then.
    update();
}

// Ticks on whole numbers only, so that no two labels read the same: a step of
// 1, 2 or 5 times a power of ten, about five of them, the range on its multiples.
StockChart::CountAxis StockChart::countAxis() const {
    // Starting from 0 to 1 keeps zero on the axis and stops the range collapsing, even with no
    // minutes.
    qint64 low = 0;
    qint64 high = 1;
    for (const Minute& minute : m_minutes) {
        low = std::min({low, minute.buy, minute.sell, difference(minute)});
        high = std::max({high, minute.buy, minute.sell, difference(minute)});
    }
    // Worked example: counts from -12 to 37 give a span of 49. Step 5 is too small (5 × 5 = 25),
    // and 10 gives 50 ≥ 49, so the step is 10.
    const qint64 span = std::max<qint64>(high - low, 1);
    qint64 step = 1;
    for (qint64 power = 1; step * kMostCountSteps < span; power *= 10) {
        for (const qint64 times : {1, 2, 5}) {
            step = times * power;
            if (step * kMostCountSteps >= span)
                break;
        }
    }
    // Rounds down to a multiple of step for negatives too, where integer division alone would
    // round toward zero, so -12 becomes -20. Adding step - 1 first rounds the top up, so 37
    // becomes 40 and the axis reads -20 to 40 in seven labels.
    const auto floorTo = [step](qint64 v) { return (v >= 0 ? v : v - step + 1) / step * step; };
    return {floorTo(low), floorTo(high + step - 1), step};
}

std::pair<int, int> StockChart::timeRange() const {
    // Minutes from 09:00 to the last minute held. A day of only a few minutes, or one whose last
    // time is before 09:00, still gets ten minutes.
    const int last = m_minutes.isEmpty() ? kEmptyDayMinutes : kOpen.secsTo(m_minutes.last().time) / 60;
    return {0, std::max(last, kShortestDayMinutes)};
}

QStringList StockChart::countLabels() const {
    const CountAxis axis = countAxis();
    QStringList labels;
    // Inclusive of last, which countAxis makes a whole number of steps above first, so the labels
    // run from the bottom up and end on axis.last.
    for (qint64 v = axis.first; v <= axis.last; v += axis.step)
        labels << QString::number(v);
    return labels;
}

QStringList StockChart::timeLabels() const {
    const auto [first, last] = timeRange();
    QStringList labels;
    for (int i = 0; i < kTimeLabels; ++i) {
        // Integer division puts each label on a whole minute: over 0 to 10 they read 09:00, 09:02,
        // 09:05, 09:07 and 09:10.
        const int minute = first + (last - first) * i / (kTimeLabels - 1);
        labels << kOpen.addSecs(minute * 60).toString(QStringLiteral("HH:mm"));
    }
    return labels;
}

void StockChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();

    // A white card on the window's background.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 6, 6);

    painter.setPen(palette().color(QPalette::WindowText));
    const QRect titleRect(kMargin, kMargin, width() - 2 * kMargin, lineHeight);
    painter.drawText(titleRect, Qt::AlignCenter, m_title);

    // The widest count label sets where the plot begins, so the right-aligned labels fit in the
    // margin beside it.
    const QStringList counts = countLabels();
    int labelWidth = 0;
    for (const QString& label : counts)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
    const int legendHeight = lineHeight + 8;
    // The plot starts one line below the title. Its height leaves room underneath for the time
    // labels, the legend and the margins.
    const QRect plot(kMargin + labelWidth + 6, titleRect.bottom() + lineHeight,
                     width() - 3 * kMargin - labelWidth - 6,
                     height() - titleRect.bottom() - 2 * lineHeight - legendHeight - 2 * kMargin);
    // When the widget is too small for a plot, only the card and the title are drawn.
    if (plot.width() < 10 || plot.height() < 10)
        return;

    const CountAxis axis = countAxis();
    const auto [firstMinute, lastMinute] = timeRange();
    // Neither divisor can be zero: timeRange spans at least ten minutes, and countAxis ends at
    // least one step above its start.
    const auto xOf = [&](double minute) {
        return plot.left() + plot.width() * (minute - firstMinute) / double(lastMinute - firstMinute);
    };
    const auto yOf = [&](double count) {
        return plot.bottom() - plot.height() * (count - axis.first) / double(axis.last - axis.first);
    };

    // The grid and the count axis's labels.
    const QColor gridColour(220, 220, 220);
    // One grid line per count label, at the same values countLabels produced, so each label sits
    // centred on its line.
    for (int i = 0; i < counts.size(); ++i) {
        const double y = yOf(double(axis.first + i * axis.step));
        painter.setPen(gridColour);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(kMargin, y - lineHeight / 2.0, labelWidth, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, counts[i]);
    }
    // The time axis's labels.
    const QStringList times = timeLabels();
    for (int i = 0; i < times.size(); ++i) {
        const double x = xOf(firstMinute + (lastMinute - firstMinute) * double(i) / (times.size() - 1));
        painter.setPen(gridColour);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(palette().color(QPalette::WindowText));
        const int w = metrics.horizontalAdvance(times[i]);
        painter.drawText(QRectF(x - w / 2.0, plot.bottom() + 4, w, lineHeight), Qt::AlignCenter, times[i]);
    }
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    // The lines, clipped to the plot.
    painter.save();
    // Two pixels of slack keep the two-pixel-wide lines whole where they run along the plot's
    // edges, while values beyond that stay hidden.
    painter.setClipRect(plot.adjusted(-2, -2, 2, 2));
    // Maps the line index to a value in the order of lines(): 0 is buy, 1 is sell, and any other
    // index is the difference.
    const auto valueOf = [](int line, const Minute& minute) {
        return line == 0 ? minute.buy : line == 1 ? minute.sell : difference(minute);
    };
    for (int line = 0; line < lines().size(); ++line) {
        QPainterPath path;
        for (int i = 0; i < m_minutes.size(); ++i) {
            // x comes from the minute's own time in fractional minutes, so seconds past the minute
            // place a point between whole minutes.
            const QPointF point(xOf(kOpen.secsTo(m_minutes[i].time) / 60.0),
                                yOf(double(valueOf(line, m_minutes[i]))));
            // The first minute starts the path and each later one joins it. With no minutes the
            // path is empty and nothing is drawn.
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        painter.setPen(QPen(lines()[line].colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();

    // The legend below, centred: a square of each line's colour and its name.
    int legendWidth = 0;
    // Each entry takes a square a line high, its name and 16 pixels of spacing. This is the same
    // sum the drawing loop below advances by, so the legend comes out centred.
    for (const Line& line : lines())
        legendWidth += lineHeight + 4 + metrics.horizontalAdvance(line.name) + 12;
    int x = (width() - legendWidth) / 2;
    const int y = height() - kMargin - legendHeight + 4;
    for (const Line& line : lines()) {
        painter.setPen(Qt::black);
        painter.setBrush(line.colour);
        // The square is six pixels smaller than a line and three pixels lower, so it sits centred
        // on the name's line.
        painter.drawRect(QRectF(x, y + 3, lineHeight - 6, lineHeight - 6));
        x += lineHeight;
        painter.setPen(palette().color(QPalette::WindowText));
        const int w = metrics.horizontalAdvance(line.name);
        painter.drawText(QRect(x, y, w, lineHeight), Qt::AlignVCenter, line.name);
        x += w + 16;
    }
}

} // namespace vantorel
