#pragma once

#include "live/StockDays.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

namespace vantorel {

// One stock's heat map as a picture: the days down (the first row at the top),
// the minutes 09:00–15:20 across, the dates at the left, the hours above and a
// legend of the colour scale below, which names the scale. The same drawing serves the window and a
// picture written without one; every part is a rectangle in the picture's own
// coordinates, so that it stays sharp at any device scale.
class HeatMapPicture {
public:
    HeatMapPicture(QSizeF size, const StockDays& days, int shownDays,
                   ColourScale colourScale = ColourScale::Linear);

    // The rows shown: the first `shownDays` days (fewer when fewer are kept).
    int rows() const { return m_rows; }
    // Where the cells lie.
    QRectF grid() const { return m_grid; }
    QRectF cell(int row, int minuteIndex) const;
    // The row and minute place under the point, if it is on a cell.
    struct Place {
        int row;
        int minuteIndex;
    };
    std::optional<Place> placeAt(QPointF point) const;
    qint64 scale() const { return m_scale; }

    void paint(QPainter& painter) const;

private:
    void paintCells(QPainter& painter) const;
    void paintAxes(QPainter& painter) const;
    void paintLegend(QPainter& painter) const;

    const StockDays& m_days;
    QSizeF m_size;
    int m_rows;
    qint64 m_scale;
    ColourScale m_colourScale;
    QRectF m_grid;
    QRectF m_legend;
};

} // namespace vantorel
