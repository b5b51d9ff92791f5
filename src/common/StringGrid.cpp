#include "common/StringGrid.h"

#include "common/GridText.h"
#include "common/GridWorkbook.h"
#include "common/Guard.h"

#include <QAbstractTableModel>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace vantorel {

// Tells the view what changed in the grid since it last looked: rows and
// columns added or removed at the end, and the cells' new texts. No reset, so
// the view keeps its current cell, its pressed cell and its scroll position.
class TextGridModel final : public QAbstractTableModel {
public:
    explicit TextGridModel(TextGrid& grid, StringGrid* view)
        : QAbstractTableModel(view)
        , m_view(view)
        , m_grid(&grid)
        , m_rows(grid.rowCount())
        , m_columns(grid.columnCount()) {}
    // The sizes the view was last told of: the grid may have changed since.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        return cellData(index.column(), index.row(), role);
    }
    // Row 0's texts, for a grid that shows them as its fixed heading.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal)
            return {};
        return cellData(section, 0, role);
    }
    // Another grid: the view starts over.
    void setGrid(TextGrid& grid) {
        beginResetModel();
        m_grid = &grid;
        m_rows = grid.rowCount();
        m_columns = grid.columnCount();
        endResetModel();
    }
    void reload() {
        resize(m_rows, m_grid->rowCount(), Qt::Vertical);
        resize(m_columns, m_grid->columnCount(), Qt::Horizontal);
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1), {Qt::DisplayRole});
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    }

private:
    // The text, and the whole text as the tooltip of a cell that shows it cut.
    QVariant cellData(int column, int row, int role) const {
        if (role == Qt::DisplayRole)
            return m_grid->cell(column, row);
        if (role == Qt::ToolTipRole && m_view->shownText(column, row) != m_grid->cellText(column, row))
            return m_grid->cell(column, row);
        if (role == Qt::AccessibleDescriptionRole) {
            if (const QString meaning = m_view->colourMeaningOf(column, row); !meaning.isEmpty())
                return meaning;
        }
        return {};
    }

    void resize(int& shown, int wanted, Qt::Orientation orientation) {
        const bool rows = orientation == Qt::Vertical;
        if (wanted > shown) {
            rows ? beginInsertRows({}, shown, wanted - 1) : beginInsertColumns({}, shown, wanted - 1);
            shown = wanted;
            rows ? endInsertRows() : endInsertColumns();
        } else if (wanted < shown) {
            rows ? beginRemoveRows({}, wanted, shown - 1) : beginRemoveColumns({}, wanted, shown - 1);
            shown = wanted;
            rows ? endRemoveRows() : endRemoveColumns();
        }
    }

    StringGrid* m_view;
    TextGrid* m_grid;
    int m_rows;
    int m_columns;
};

namespace {

// Room above and left of a cell's text. A text may run up to the cell's right
// edge, so that whatever showed whole before the ellipsis still does.
constexpr int kTextMargin = 2;
// How near a heading's right edge a press starts widening its column.
constexpr int kEdgeGrip = 3;

// The folder the member last saved a grid to, for the next save in this run.
QString& lastExportFolder() {
    static QString folder;
    return folder;
}

class CellPainter final : public QStyledItemDelegate {
public:
    explicit CellPainter(StringGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const CellLook look = m_grid->lookOf(index.column(), index.row());
        const Rgb c = look.background;
        painter->save();
        painter->fillRect(option.rect, QColor(c.red, c.green, c.blue));
        painter->setClipRect(option.rect);
        QFont font = option.font;
        font.setBold(look.bold);
        painter->setFont(font);
        painter->setPen(look.hasText ? QColor(look.text.red, look.text.green, look.text.blue)
                                     : option.palette.color(QPalette::Text));
        const QFontMetrics metrics(font);
        painter->drawText(option.rect.topLeft() + QPoint(kTextMargin, kTextMargin + metrics.ascent()),
                          m_grid->shownText(index.column(), index.row()));
        painter->restore();
    }

private:
    StringGrid* m_grid;
};

} // namespace

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new TextGridModel(*m_grid, this)) {
    setModel(m_model);
    setItemDelegate(new CellPainter(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(64 + 1);
    horizontalHeader()->setMinimumSectionSize(kNarrowestColumn + 1);
    // A drag on the fixed heading's edge (shown by some grids) is the member's.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_settingWidths)
            setMemberWidth(column, size - 1);
    });
    // The pointer over a heading's edge shows that the column can be widened.
    viewport()->setMouseTracking(true);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A block of cells for Ctrl+C: shift or a drag extends the selection.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setShowGrid(true);
    setWordWrap(false);
    // Tab leaves the grid for the next control; arrows move between cells.
    setTabKeyNavigation(false);
    // After the selection handlers, which run once the press is over.
    connect(this, &QTableView::doubleClicked, this, [this] {
        QMetaObject::invokeMethod(this, &StringGrid::cellDoubleClicked, Qt::QueuedConnection);
    });
    refresh();
}

StringGrid::StringGrid(TextGrid& grid, QList<int> columnWidths, int cellHeight, QWidget* parent)
    : StringGrid(parent) {
    setGrid(grid);
    setColumnWidths(std::move(columnWidths));
    setCellHeight(cellHeight);
}

StringGrid::~StringGrid() = default;

void StringGrid::setGrid(TextGrid& grid) {
    m_grid = &grid;
    m_memberCell = QPoint(-1, -1);
    m_model->setGrid(grid);
    refresh();
}

void StringGrid::setColumnWidths(QList<int> widths) {
    m_widths = std::move(widths);
    refresh();
}

// Heights and widths are given without the 1 px grid line, which Qt counts
// inside the section.
int StringGrid::cellHeight() const {
    return verticalHeader()->defaultSectionSize() - 1;
}

void StringGrid::setCellHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height + 1);
}

CellLook StringGrid::lookOf(int column, int row) const {
    return m_rule ? m_rule(column, row) : CellLook{};
}

QString StringGrid::colourMeaningOf(int column, int row) const {
    const Rgb colour = colourOf(column, row);
    for (const auto& [marked, meaning] : m_colourMeanings) {
        if (marked == colour)
            return meaning;
    }
    return {};
}

void StringGrid::refresh() {
    // Widths of columns that survive stay; a column gained anew is 64 px wide.
    const int columns = m_grid->columnCount();
    if (m_widths.size() > columns)
        m_widths.resize(columns);
    while (m_widths.size() < columns)
        m_widths.append(64);
    m_model->reload();
    m_settingWidths = true;
    for (int c = 0; c < columns; ++c)
        setColumnWidth(c, m_memberWidths.value(c, m_widths[c]) + 1);
    m_settingWidths = false;
    // Rows taken away may have moved the current cell: the member's comes back
    // as soon as the grid has it again.
    const QModelIndex chosen = m_model->index(m_memberCell.y(), m_memberCell.x());
    if (chosen.isValid() && chosen != currentIndex())
        selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

QString StringGrid::shownText(int column, int row) const {
    const QString& text = m_grid->cellText(column, row);
    QFont font = this->font();
    int room = columnWidth(column) - 1 - kTextMargin;
    if (row == 0 && m_headingFixed) {
        // The fixed heading draws row 0 in its own font, within the style's margins.
        font = horizontalHeader()->font();
        room = columnWidth(column) - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    } else {
        font.setBold(lookOf(column, row).bold);
    }
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, room);
}

void StringGrid::setMemberColumnWidths(const ColumnWidths& widths) {
    m_memberWidths = widths;
    refresh();
}

void StringGrid::setMemberWidth(int column, int width) {
    width = std::clamp(width, kNarrowestColumn, kWidestColumn);
    m_memberWidths.insert(column, width);
    m_settingWidths = true;
    setColumnWidth(column, width + 1);
    m_settingWidths = false;
}

int StringGrid::headingEdgeAt(const QPoint& point) const {
    // Row 0 is the heading where no fixed one stands above the rows.
    if (m_headingFixed || rowAt(point.y()) != 0)
        return -1;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int edge = columnViewportPosition(c) + columnWidth(c);
        if (std::abs(point.x() - edge) <= kEdgeGrip)
            return c;
    }
    return -1;
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    const int edge = headingEdgeAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && edge >= 0) {
        // Widening the column, not choosing (nor sorting by) its heading.
        m_resizing = edge;
        m_resizeOrigin = event->position().toPoint().x() - columnWidth(edge);
        return;
    }
    QTableView::mousePressEvent(event);
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // A press selects its cell again even when it is current already.
    if (event->button() == Qt::LeftButton && pressed.isValid() && pressed == currentIndex())
        selectedByMember(pressed);
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (m_resizing >= 0) {
        setMemberWidth(m_resizing, point.x() - m_resizeOrigin - 1);
        return;
    }
    if (headingEdgeAt(point) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
    const QModelIndex before = currentIndex();
    QTableView::mouseMoveEvent(event);
    if (currentIndex() != before && currentIndex().isValid())
        selectedByMember(currentIndex());
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (m_resizing >= 0 && event->button() == Qt::LeftButton) {
        m_resizing = -1;
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        QGuiApplication::clipboard()->setText(copiedText());
        return;
    }
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    if (currentIndex() != before && currentIndex().isValid())
        selectedByMember(currentIndex());
}

void StringGrid::selectedByMember(const QModelIndex& cell) {
    m_memberCell = QPoint(cell.column(), cell.row());
    // Handlers may sort or rebuild the grid: they run once the event that
    // selected the cell is over, before the next one.
    const int column = cell.column();
    const int row = cell.row();
    QMetaObject::invokeMethod(
        this, [this, column, row] { emit cellSelected(column, row); }, Qt::QueuedConnection);
}

void StringGrid::scrollToTopRow(int row) {
    // The scroll range follows the rows only once the view has laid them out.
    updateGeometries();
    // The scroll bar counts the rows in view: a fixed heading is not one of them.
    verticalScrollBar()->setValue(m_headingFixed ? row - 1 : row);
}

int StringGrid::topRow() const {
    return verticalScrollBar()->value() + (m_headingFixed ? 1 : 0);
}

void StringGrid::setHeadingRowFixed() {
    m_headingFixed = true;
    QHeaderView* heading = horizontalHeader();
    heading->show();
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setSectionsClickable(false);
    heading->setHighlightSections(false);
    heading->setFixedHeight(verticalHeader()->defaultSectionSize());
    QFont bold = font();
    bold.setBold(true);
    heading->setFont(bold);
    setRowHidden(0, true);
}

QString StringGrid::copiedText() const {
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty())
        return gridAsTabText(*m_grid, CellBlock::whole(*m_grid));
    CellBlock block{cells.first().column(), cells.first().column(), cells.first().row(), cells.first().row()};
    for (const QModelIndex& cell : cells) {
        block.firstColumn = std::min(block.firstColumn, cell.column());
        block.lastColumn = std::max(block.lastColumn, cell.column());
        block.firstRow = std::min(block.firstRow, cell.row());
        block.lastRow = std::max(block.lastRow, cell.row());
    }
    return gridAsTabText(*m_grid, block);
}

QString StringGrid::saveCsv(const QString& path) const {
    return saveGridCsv(*m_grid, path);
}

QString StringGrid::saveWorkbook(const QString& path) const {
    return saveGridWorkbook(
        *m_grid, exportName(), [this](int c, int r) { return lookOf(c, r); }, path);
}

void StringGrid::addMenuItem(const QString& text, RowAction action) {
    m_menuItems.append({text, std::move(action)});
}

QString StringGrid::exportName() const {
    if (m_exportName)
        return m_exportName();
    return objectName().isEmpty() ? QStringLiteral("grid") : objectName();
}

QString StringGrid::suggestedPath(const QString& suffix) const {
    const QString name = exportName() + suffix;
    return lastExportFolder().isEmpty() ? name : QDir(lastExportFolder()).filePath(name);
}

void StringGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_messages)
        return;
    QMenu menu(this);
    const int row = rowAt(event->pos().y());
    QList<QAction*> windowItems;
    for (const auto& [text, action] : std::as_const(m_menuItems))
        windowItems.append(menu.addAction(text));
    if (!windowItems.isEmpty())
        menu.addSeparator();
    QAction* saveCsvAction = menu.addAction(QStringLiteral("CSV로 저장…"));
    QAction* saveWorkbookAction = menu.addAction(QStringLiteral("Excel로 저장…"));
    QAction* chosen = menu.exec(event->globalPos());
    if (const qsizetype item = windowItems.indexOf(chosen); item >= 0) {
        guarded(*m_messages, [&] { m_menuItems.at(item).second(row); });
        return;
    }
    if (chosen != saveCsvAction && chosen != saveWorkbookAction)
        return;
    const bool csv = chosen == saveCsvAction;
    const QString path =
        m_messages->saveFileName(suggestedPath(csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx")));
    if (path.isEmpty())
        return;
    const QString error = csv ? saveCsv(path) : saveWorkbook(path);
    if (error.isEmpty())
        lastExportFolder() = QFileInfo(path).absolutePath();
    else
        m_messages->show((csv ? QStringLiteral("CSV 파일을 저장하지 못했습니다: ")
                              : QStringLiteral("Excel 파일을 저장하지 못했습니다: ")) +
                         path + QStringLiteral("\n") + error);
}

GridColumnWidths memberColumnWidthsOf(const QWidget& window) {
    GridColumnWidths grids;
    for (const StringGrid* grid : window.findChildren<StringGrid*>()) {
        if (!grid->memberColumnWidths().isEmpty())
            grids.insert(grid->objectName(), grid->memberColumnWidths());
    }
    return grids;
}

void setMemberColumnWidths(QWidget& window, const GridColumnWidths& grids) {
    for (StringGrid* grid : window.findChildren<StringGrid*>()) {
        if (grids.contains(grid->objectName()))
            grid->setMemberColumnWidths(grids.value(grid->objectName()));
    }
}

} // namespace vantorel
