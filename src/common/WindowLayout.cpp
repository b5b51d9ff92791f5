/*
 * Reads and writes the window layout as JSON. Read fills per-window maps of frame, size and column
 * widths, plus a capped list of single-stock windows, and checks each number, dropping what fails.
 * Write merges the three maps back into one object per key. A file that exists but cannot be read
 * as a JSON object sets m_damaged, and write then refuses. isOnScreens and broughtOnScreen decide
 * whether a saved frame is reachable and move it onto a screen.
 */
#include "common/WindowLayout.h"

#include "common/BoundedFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace vantorel {

namespace {

// The strip along a window's top that must lie on a screen for the member to
// grab it: its title bar, roughly.
constexpr int kGripWidth = 60;
constexpr int kGripHeight = 20;
// Frames beyond any screen's size are taken for damage.
constexpr int kFarthest = 100000;

QJsonObject frameJson(const QRect& frame) {
    return {{QStringLiteral("x"), frame.x()},
            {QStringLiteral("y"), frame.y()},
            {QStringLiteral("width"), frame.width()},
            {QStringLiteral("height"), frame.height()}};
}

// All four keys must be whole JSON numbers within ±kFarthest, and width and height must be
// positive; for example, an x of 10.5 or a width of 0 rejects the frame.
std::optional<QRect> frameOf(const QJsonObject& object) {
    int values[4];
    const char* names[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const QJsonValue value = object.value(QLatin1String(names[i]));
        // Any non-number fails the isDouble test.
        const double number = value.toDouble(kFarthest + 1);
        // The bound first: a double int cannot hold has no conversion to int.
        if (!value.isDouble() || !(number >= -kFarthest && number <= kFarthest) || number != int(number))
            return std::nullopt;
        values[i] = int(number);
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

QJsonObject sizeJson(const QSize& size) {
    return {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
}

// The window's own size, where the object holds one that makes sense.
QSize sizeOf(const QJsonObject& window) {
    const QJsonObject object = window.value(QStringLiteral("size")).toObject();
    // A default of -1 makes a missing or non-number value fail the >= 1 test; the invalid QSize
    // returned is dropped by read.
    const double width = object.value(QStringLiteral("width")).toDouble(-1);
    const double height = object.value(QStringLiteral("height")).toDouble(-1);
    if (!(width >= 1 && width <= kFarthest && height >= 1 && height <= kFarthest) || width != int(width) ||
        height != int(height))
        return {};
    return QSize(int(width), int(height));
}

// Grids and columns a window keeps widths for, at most: a file naming more is
// damaged or made to hurt.
constexpr int kMostGrids = 16;
constexpr int kMostColumns = 64;

// Column indexes become decimal string keys because JSON keys are strings; columnsOf turns them
// back with toInt.
QJsonObject columnsJson(const GridColumnWidths& grids) {
    QJsonObject object;
    for (auto grid = grids.begin(); grid != grids.end(); ++grid) {
        QJsonObject widths;
        for (auto column = grid->begin(); column != grid->end(); ++column)
            widths.insert(QString::number(column.key()), column.value());
        object.insert(grid.key(), widths);
    }
    return object;
}

// The widths that make sense; the others are left out.
GridColumnWidths columnsOf(const QJsonObject& window) {
    GridColumnWidths grids;
    const QJsonObject object = window.value(QStringLiteral("columns")).toObject();
    // Only kept grids count towards kMostGrids; dropped ones do not.
    for (auto grid = object.begin(); grid != object.end() && grids.size() < kMostGrids; ++grid) {
        ColumnWidths widths;
        const QJsonObject columns = grid.value().toObject();
        for (auto column = columns.begin(); column != columns.end() && widths.size() < kMostColumns;
             ++column) {
            bool isIndex = false;
            const int index = column.key().toInt(&isIndex);
            const double width = column.value().toDouble(-1);
            // Only an index in 0..63 and a whole width in 8..2000 are kept: "3": 120 stays, while
            // "3": 7.5 and "-1": 120 are dropped.
            if (isIndex && index >= 0 && index < kMostColumns && width == int(width) &&
                width >= kNarrowestColumn && width <= kWidestColumn)
                widths.insert(index, int(width));
        }
        // A grid left with no widths, or with an empty name, is dropped.
        if (!widths.isEmpty() && !grid.key().isEmpty())
            grids.insert(grid.key(), widths);
    }
    return grids;
}

} // namespace

WindowLayout WindowLayout::read(const QString& path) {
    WindowLayout layout;
    // A missing file is not damaged, so write may create it later.
    if (!QFileInfo::exists(path))
        return layout;
    // Damaged is set before reading, so any early return leaves it set: a file over 1 MiB, one
    // that cannot be read, or one that is not a JSON object.
    layout.m_damaged = true;
    QString why;
    const std::optional<QByteArray> bytes = readBoundedFile(path, 1 << 20, &why);
    if (!bytes)
        return layout;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject())
        return layout;
    layout.m_damaged = false;
    // A place that is not one is left out; the others still count.
    const QJsonObject windows = doc.object().value(QStringLiteral("windows")).toObject();
    // Place, size and columns are judged apart, so a window with a bad frame can still keep its
    // size and widths.
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (const std::optional<QRect> frame = frameOf(it.value().toObject()))
            layout.m_places.insert(it.key(), *frame);
        if (const QSize size = sizeOf(it.value().toObject()); size.isValid())
            layout.m_sizes.insert(it.key(), size);
        if (const GridColumnWidths columns = columnsOf(it.value().toObject()); !columns.isEmpty())
            layout.m_columns.insert(it.key(), columns);
    }
    const QJsonArray stocks = doc.object().value(QStringLiteral("stockWindows")).toArray();
    for (const QJsonValue& value : stocks) {
        // The cap counts kept entries only; entries skipped for a bad frame or code do not count.
        if (layout.m_stockWindows.size() >= kMostStockWindows)
            break;
        const QJsonObject object = value.toObject();
        const std::optional<QRect> frame = frameOf(object);
        const QJsonValue code = object.value(QStringLiteral("code"));
        if (!frame || !code.isString())
            continue;
        layout.m_stockWindows.append({*frame, code.toString(),
                                      object.value(QStringLiteral("chart")).toBool(false), columnsOf(object),
                                      sizeOf(object)});
    }
    return layout;
}

bool WindowLayout::write(const QString& path) const {
    // Refusing keeps a damaged file as it was.
    if (m_damaged)
        return false;
    QJsonObject windows;
    for (auto it = m_places.begin(); it != m_places.end(); ++it)
        windows.insert(it.key(), frameJson(it.value()));
    // Sizes and columns merge into the object the frame wrote. A key with no place gets an object
    // without x/y; read then drops its place but keeps the size.
    for (auto it = m_sizes.begin(); it != m_sizes.end(); ++it) {
        QJsonObject window = windows.value(it.key()).toObject();
        window.insert(QStringLiteral("size"), sizeJson(it.value()));
        windows.insert(it.key(), window);
    }
    for (auto it = m_columns.begin(); it != m_columns.end(); ++it) {
        QJsonObject window = windows.value(it.key()).toObject();
        window.insert(QStringLiteral("columns"), columnsJson(it.value()));
        windows.insert(it.key(), window);
    }
    QJsonArray stocks;
    for (const StockWindowPlace& place : m_stockWindows) {
        QJsonObject object = frameJson(place.frame);
        object.insert(QStringLiteral("code"), place.code);
        object.insert(QStringLiteral("chart"), place.chart);
        if (place.size.isValid())
            object.insert(QStringLiteral("size"), sizeJson(place.size));
        if (!place.columns.isEmpty())
            object.insert(QStringLiteral("columns"), columnsJson(place.columns));
        stocks.append(object);
    }
    const QJsonObject doc{{QStringLiteral("windows"), windows}, {QStringLiteral("stockWindows"), stocks}};
    // QSaveFile writes elsewhere and replaces the file only on commit, so a failure leaves the old
    // file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(doc).toJson());
    return file.commit();
}

std::optional<QRect> WindowLayout::place(const QString& window) const {
    const auto it = m_places.find(window);
    if (it == m_places.end())
        return std::nullopt;
    return *it;
}

void WindowLayout::setPlace(const QString& window, const QRect& frame) {
    m_places.insert(window, frame);
}

std::optional<QSize> WindowLayout::size(const QString& window) const {
    const auto it = m_sizes.find(window);
    if (it == m_sizes.end())
        return std::nullopt;
    return *it;
}

void WindowLayout::setSize(const QString& window, const QSize& size) {
    // An invalid size removes the entry, so size() then returns nullopt.
    if (size.isValid())
        m_sizes.insert(window, size);
    else
        m_sizes.remove(window);
}

void WindowLayout::setColumns(const QString& window, const GridColumnWidths& columns) {
    // An empty map removes the entry rather than storing it.
    if (columns.isEmpty())
        m_columns.remove(window);
    else
        m_columns.insert(window, columns);
}

bool isOnScreens(const QRect& frame, const QList<QRect>& screens) {
    // The grip is the frame's full width and kGripHeight tall, anchored at its top-left.
    const QRect grip(frame.topLeft(), QSize(frame.width(), kGripHeight));
    for (const QRect& screen : screens) {
        const QRect shown = grip.intersected(screen);
        // Some screen must show at least min(60, width) of the grip across and half its height
        // down. For example, frame x 1900, width 800 on a screen ending at x 1919 shows 20 across
        // and fails.
        if (shown.width() >= std::min(kGripWidth, frame.width()) && shown.height() >= kGripHeight / 2)
            return true;
    }
    return false;
}

QRect broughtOnScreen(const QRect& frame, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return frame;
    const QRect* best = &screens.first();
    // Starting at -1 makes the first screen win when no screen overlaps (area 0 > -1); the strict
    // > keeps the earlier screen on ties.
    qint64 bestShown = -1;
    for (const QRect& screen : screens) {
        const QRect shown = frame.intersected(screen);
        const qint64 area = shown.isEmpty() ? 0 : qint64(shown.width()) * shown.height();
        if (area > bestShown) {
            best = &screen;
            bestShown = area;
        }
    }
    // The size is capped to the screen, then the corner is clamped. For example, screen
    // (0,0,1920,1080) and frame (1800,100,400,300): left becomes 1919 - 400 + 1 = 1520, and top
    // stays 100.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(best->size()));
    fitted.moveLeft(std::clamp(fitted.left(), best->left(), best->right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), best->top(), best->bottom() - fitted.height() + 1));
    return fitted;
}

} // namespace vantorel
