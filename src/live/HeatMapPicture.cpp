/*
 * Lays out and paints a heat map of stock days: one row per shown day and one column per kept
 * minute. Each cell is coloured by heatColour against a scale that heatScale takes from the shown
 * rows, with hour ticks above, dates to the left and a colour legend below. The constructor fixes
 * the geometry once. cell() and placeAt() map between row and minute and points in that same
 * geometry, so hits and painting agree. paint() draws background, cells, axes and legend in that
 * order.
 */
#include "live/HeatMapPicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {

constexpr double kDateWidth = 76;
constexpr double kHourHeight = 18;
constexpr double kLegendHeight = 40;
constexpr double kMargin = 6;
constexpr int kLegendSteps = 64;

QColor colourOf(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QFont pictureFont() {
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(11);
    return font;
}

} // namespace

HeatMapPicture::HeatMapPicture(QSizeF size, const StockDays& days, int shownDays, ColourScale colourScale)
    : m_days(days)
    , m_size(size)
    , m_rows(std::clamp(int(days.size()), 0, std::max(shownDays, 0)))
    , m_colourScale(colourScale) {
    m_scale = heatScale(m_days, m_rows);
    const double left = kMargin + kDateWidth;
    const double top = kMargin + kHourHeight;
    // Example: an 800×400 picture puts a 712×330 grid at (82, 24), with the legend 8 px below it,
    // at most 420 wide and 32 high; sizes too small for the margins clamp to zero.
    const double width = std::max(0.0, size.width() - left - kMargin);
    const double height = std::max(0.0, size.height() - top - kLegendHeight - kMargin);
    m_grid = QRectF(left, top, width, height);
    m_legend = QRectF(left, m_grid.bottom() + 8, std::min(width, 420.0), kLegendHeight - 8);
}

QRectF HeatMapPicture::cell(int row, int minuteIndex) const {
    // Each edge lies where its own fraction falls, so that neighbours meet
    // without gaps or overlaps at any size.
    const auto x = [this](int i) { return m_grid.left() + m_grid.width() * i / kKeptMinutes; };
    // max(m_rows, 1) keeps a picture without rows from dividing by zero.
    const auto y = [this](int i) { return m_grid.top() + m_grid.height() * i / std::max(m_rows, 1); };
    return QRectF(QPointF(x(minuteIndex), y(row)), QPointF(x(minuteIndex + 1), y(row + 1)));
}

std::optional<HeatMapPicture::Place> HeatMapPicture::placeAt(QPointF point) const {
    if (m_rows == 0 || !m_grid.contains(point))
        return std::nullopt;
    const int minute = int((point.x() - m_grid.left()) * kKeptMinutes / m_grid.width());
    const int row = int((point.y() - m_grid.top()) * m_rows / m_grid.height());
    // A point on the far right or bottom edge divides to kKeptMinutes or m_rows, which this range
    // test turns away.
    if (minute < 0 || minute >= kKeptMinutes || row < 0 || row >= m_rows)
        return std::nullopt;
    return Place{row, minute};
}

void HeatMapPicture::paint(QPainter& painter) const {
    // save() and restore() hand the painter back as the caller left it.
    painter.save();
    // With antialiasing off, cell edges are not blended with their neighbours.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(pictureFont());
    painter.fillRect(QRectF(QPointF(0, 0), m_size), Qt::white);
    paintCells(painter);
    paintAxes(painter);
    paintLegend(painter);
    painter.restore();
}

void HeatMapPicture::paintCells(QPainter& painter) const {
    for (int r = 0; r < m_rows; ++r) {
        const StockDaySeries& series = m_days.at(r);
        // A run of one colour is one rectangle: a day without files is one.
        for (int m = 0; m < kKeptMinutes;) {
            const Rgb colour = heatColour(series, m, m_scale, m_colourScale);
            int end = m + 1;
            // The run grows while the next minute has the same colour, and then is filled as one
            // rectangle from its first cell to its last.
            while (end < kKeptMinutes && heatColour(series, end, m_scale, m_colourScale) == colour)
                ++end;
            painter.fillRect(cell(r, m).united(cell(r, end - 1)), colourOf(colour));
            m = end;
        }
    }
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(m_grid);
}

void HeatMapPicture::paintAxes(QPainter& painter) const {
    const QFontMetricsF metrics(painter.font());
    painter.setPen(Qt::black);
    for (int hour = 9; hour <= 15; ++hour) {
        // Hours go in as HHMM, e.g. 9 as 900; each tick sits on the left edge of that minute's
        // cell.
        const double x = cell(0, keptMinuteIndex(hour * 100)).left();
        painter.drawLine(QPointF(x, m_grid.top() - 4), QPointF(x, m_grid.top()));
        painter.drawText(QPointF(x + 2, m_grid.top() - 5),
                         QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    }
    // Without rows, the hour labels still show and a message fills the grid instead of dates.
    if (m_rows == 0) {
        painter.drawText(m_grid, Qt::AlignCenter, QStringLiteral("보관된 날이 없습니다"));
        return;
    }
    // A date on every row that has room for one, the newest always.
    const double rowHeight = m_grid.height() / m_rows;
    // One label fits every that many rows: 14 px text over 5 px rows labels rows 0, 3, 6 and so
    // on, and row 0 always gets one.
    const int every = std::max(1, int(std::ceil(metrics.height() / std::max(rowHeight, 0.01))));
    for (int r = 0; r < m_rows; r += every) {
        const QRectF row = cell(r, 0);
        const QRectF label(kMargin, row.center().y() - metrics.height() / 2, kDateWidth - 6,
                           metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, m_days.at(r).date.toString(Qt::ISODate));
    }
}

void HeatMapPicture::paintLegend(QPainter& painter) const {
    const QLocale korean(QLocale::Korean);
    const QFontMetricsF metrics(painter.font());
    const double barWidth = std::max(0.0, m_legend.width() - 110);
    const QRectF bar(m_legend.left(), m_legend.top(), barWidth, 12);
    // The bar's colours are the cells' own, from −scale through 0 to +scale.
    for (int i = 0; i < kLegendSteps; ++i) {
        // Each step takes the balance at its middle: with a scale of 1000, step 0 is
        // llround(-984.375) = -984, step 32 is 16 and step 63 is 984.
        const qint64 balance = std::llround((2.0 * (i + 0.5) / kLegendSteps - 1.0) * double(m_scale));
        const QRectF step(QPointF(bar.left() + bar.width() * i / kLegendSteps, bar.top()),
                          QPointF(bar.left() + bar.width() * (i + 1) / kLegendSteps, bar.bottom()));
        painter.fillRect(step, colourOf(heatColour(balance, m_scale, m_colourScale)));
    }
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(bar);
    painter.setPen(Qt::black);
    const double textTop = bar.bottom() + 2;
    // The three labels share the bar's width in thirds: the selling end at left, zero centred, the
    // buying end at right.
    const QRectF leftText(bar.left(), textTop, bar.width() / 3, metrics.height());
    const QRectF midText(bar.left() + bar.width() / 3, textTop, bar.width() / 3, metrics.height());
    const QRectF rightText(bar.left() + 2 * bar.width() / 3, textTop, bar.width() / 3, metrics.height());
    painter.drawText(leftText, Qt::AlignLeft, QStringLiteral("매도 ") + korean.toString(-m_scale));
    painter.drawText(midText, Qt::AlignHCenter, QStringLiteral("0 (총매수 − 총매도)"));
    painter.drawText(rightText, Qt::AlignRight, QStringLiteral("매수 +") + korean.toString(m_scale));
    // The grey of a minute without its files.
    const QRectF grey(bar.right() + 16, bar.top(), 12, 12);
    painter.fillRect(grey, colourOf(kGrey));
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(grey);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(grey.right() + 4, bar.top() - 2, 90, metrics.height()), Qt::AlignLeft,
                     QStringLiteral("파일 없음"));
    // Which scale the colours follow, under the grey.
    painter.drawText(QRectF(grey.left(), textTop, 110, metrics.height()), Qt::AlignLeft,
                     colourScaleText(m_colourScale));
}

} // namespace vantorel
