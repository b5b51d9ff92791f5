/*
 * Draws one stock's heat map and turns the pointer's place into a day and a minute. Each setter
 * stores its value and calls update, so the next paint uses the new state. Painting, hovering and
 * double-clicking each build a fresh HeatMapPicture from the widget's size and state and ask it
 * for the drawing or the cell under the pointer.
 */
#include "live/StockHeatMap.h"

#include "live/HeatMapPicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace vantorel {

StockHeatMap::StockHeatMap(QWidget* parent)
    : QWidget(parent) {
    // Without tracking, move events come only while a button is held, and hovering would show no
    // tooltip.
    setMouseTracking(true);
    // Qt skips erasing the background before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StockHeatMap::setDays(StockDays days, int shownDays) {
    m_days = std::move(days);
    m_shownDays = shownDays;
    update();
}

void StockHeatMap::setShownDays(int shownDays) {
    m_shownDays = shownDays;
    update();
}

void StockHeatMap::setColourScale(ColourScale colourScale) {
    m_colourScale = colourScale;
    update();
}

QPoint StockHeatMap::cellCentre(int row, int minuteIndex) const {
    return HeatMapPicture(size(), m_days, m_shownDays, m_colourScale)
        .cell(row, minuteIndex)
        .center()
        .toPoint();
}

void StockHeatMap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    HeatMapPicture(size(), m_days, m_shownDays, m_colourScale).paint(painter);
    emit painted();
}

void StockHeatMap::mouseMoveEvent(QMouseEvent* event) {
    const HeatMapPicture picture(size(), m_days, m_shownDays);
    const auto place = picture.placeAt(event->position());
    // Outside every cell the tooltip goes away, so it never describes a minute the pointer has
    // left.
    if (!place) {
        QToolTip::hideText();
        return;
    }
    // Passing the cell's rectangle makes Qt hide the text once the pointer leaves that cell.
    QToolTip::showText(event->globalPosition().toPoint(),
                       describeMinute(m_days.at(place->row), place->minuteIndex), this,
                       picture.cell(place->row, place->minuteIndex).toAlignedRect());
}

void StockHeatMap::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto place = HeatMapPicture(size(), m_days, m_shownDays, m_colourScale).placeAt(event->position());
    // Other buttons and places outside the cells ask for nothing.
    if (event->button() == Qt::LeftButton && place)
        emit minuteActivated(m_days.at(place->row).date, place->minuteIndex);
}

void StockHeatMap::leaveEvent(QEvent* event) {
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

} // namespace vantorel
