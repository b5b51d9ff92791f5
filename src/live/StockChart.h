#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTime>
#include <QWidget>

namespace vantorel {

// One stock's day as lines: its buy count, its sell count and their difference
// ("총매수") minute by minute, on a time axis from 09:00 and a count axis that
// reads whole numbers, each once. Drawn by the program itself, the same on
// every platform.
class StockChart : public QWidget {
    Q_OBJECT
public:
    struct Minute {
        QTime time;
        qint64 buy = 0;
        qint64 sell = 0;
    };
    struct Line {
        QString name;
        QColor colour;
    };

    explicit StockChart(QWidget* parent = nullptr);

    // The title above the lines and the minutes they follow.
    void setDay(const QString& title, QList<Minute> minutes);
    QString title() const { return m_title; }
    const QList<Minute>& minutes() const { return m_minutes; }
    // The three lines, in their order in the legend: 매수, 매도, 총매수.
    static const QList<Line>& lines();
    // The count axis's labels from the bottom up, and its time axis's from the left.
    QStringList countLabels() const;
    QStringList timeLabels() const;

    QSize sizeHint() const override { return {480, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The count axis: from `first` to `last` in steps of `step`.
    struct CountAxis {
        qint64 first = 0;
        qint64 last = 1;
        qint64 step = 1;
    };
    CountAxis countAxis() const;
    // Minutes since 09:00 at the axis's two ends.
    std::pair<int, int> timeRange() const;

    QString m_title;
    QList<Minute> m_minutes;
};

} // namespace vantorel
