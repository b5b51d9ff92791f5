#pragma once

#include <QList>
#include <QMap>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace vantorel {

// Column widths a member set in a grid, by column.
using ColumnWidths = QMap<int, int>;
// A window's grids' column widths, by the grid's name.
using GridColumnWidths = QMap<QString, ColumnWidths>;

// A single-stock window as the member left it.
struct StockWindowPlace {
    QRect frame;
    QString code;
    bool chart = false;
    GridColumnWidths columns = {};
    // The window's own size (without the frame) the member gave it; none in
    // older files, where the window opens at its default size.
    QSize size = {};
    friend bool operator==(const StockWindowPlace&, const StockWindowPlace&) = default;
};

// Where the member left the windows, kept across runs in a JSON file of its
// own beside the program. Each window has its key ("main", "topTen",
// "watchList", ...); the single-stock windows are a list, as several are
// open at once. A missing file reads as no places; a damaged or unreadable
// one reads as no places too and is never written over, as settings.ini is
// not.
class WindowLayout {
public:
    static WindowLayout read(const QString& path);
    // Atomically; false (the file as it was) when it cannot, or when the file
    // read was damaged.
    bool write(const QString& path) const;

    // The frame (position and size) the window last had.
    std::optional<QRect> place(const QString& window) const;
    void setPlace(const QString& window, const QRect& frame);
    // The size the member gave the window (without the frame), when the file
    // kept one.
    std::optional<QSize> size(const QString& window) const;
    void setSize(const QString& window, const QSize& size);
    // The widths the member gave the window's grids' columns.
    GridColumnWidths columns(const QString& window) const { return m_columns.value(window); }
    void setColumns(const QString& window, const GridColumnWidths& columns);
    const QList<StockWindowPlace>& stockWindows() const { return m_stockWindows; }
    void setStockWindows(QList<StockWindowPlace> windows) { m_stockWindows = std::move(windows); }

    // Whether the file read was there but not a layout (and so is left alone).
    bool isDamaged() const { return m_damaged; }

private:
    QMap<QString, QRect> m_places;
    QMap<QString, QSize> m_sizes;
    QMap<QString, GridColumnWidths> m_columns;
    QList<StockWindowPlace> m_stockWindows;
    bool m_damaged = false;
};

// Column widths a layout keeps: narrower or wider ones are left out.
inline constexpr int kNarrowestColumn = 8;
inline constexpr int kWidestColumn = 2000;

// Single-stock windows a layout opens at most: a file listing thousands would
// otherwise bury the screen in windows at sign-in.
inline constexpr int kMostStockWindows = 50;

// Whether a window put at `frame` can be reached on today's screens (their
// available areas): enough of its top edge, where it is grabbed, lies on one.
bool isOnScreens(const QRect& frame, const QList<QRect>& screens);
// The frame moved, and where it is larger made smaller, so that it lies wholly
// on the screen that shows most of it (the first when none does).
QRect broughtOnScreen(const QRect& frame, const QList<QRect>& screens);

} // namespace vantorel
