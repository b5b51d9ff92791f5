#pragma once

#include "live/StockDays.h"

#include <QWidget>

namespace vantorel {

// One stock's heat map on a widget of its own (the drawing is HeatMapPicture's):
// hovering a minute tells its day, time and counts; a double-click on one
// asks for it.
class StockHeatMap : public QWidget {
    Q_OBJECT
public:
    explicit StockHeatMap(QWidget* parent = nullptr);

    // The days to draw, newest first, and how many of them to show.
    void setDays(StockDays days, int shownDays);
    void setShownDays(int shownDays);
    void setColourScale(ColourScale colourScale);
    ColourScale colourScale() const { return m_colourScale; }
    const StockDays& days() const { return m_days; }
    int shownDays() const { return m_shownDays; }
    // The centre of a minute's cell, in the widget's coordinates.
    QPoint cellCentre(int row, int minuteIndex) const;

signals:
    // The member double-clicked this minute of this day.
    void minuteActivated(const QDate& day, int minuteIndex);
    // The widget was painted (the window's opening is over with the first).
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    StockDays m_days;
    int m_shownDays = 0;
    ColourScale m_colourScale = ColourScale::Linear;
};

} // namespace vantorel
