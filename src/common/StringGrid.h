#pragma once

#include "common/Colours.h"
#include "common/GridText.h"
#include "common/Messages.h"
#include "common/TextGrid.h"
#include "common/WindowLayout.h"

#include <QTableView>

#include <functional>

namespace vantorel {

class TextGridModel;

// A grid of strings over a TextGrid: no headers (row 0 is an ordinary row),
// grid lines, cells not editable. Each cell's background (and, where the rule
// says, its text colour and weight) comes from a colour rule; its text is
// written 2 px right of and below the cell's corner, cut with "…" where it is
// wider than the cell, the whole text then in the cell's tooltip. The member
// widens a column by dragging the right edge of its heading (row 0's cell, or
// the fixed heading). Ctrl+C copies, and the context menu saves the grid as CSV
// or as an Excel workbook, below the items the window adds; both carry the
// whole texts.
//
// A form places it as a promoted QTableView; the window then hands it the grid
// it shows and the widths of its columns.
class StringGrid : public QTableView {
    Q_OBJECT
    // A row's height without its 1 px grid line.
    Q_PROPERTY(int cellHeight READ cellHeight WRITE setCellHeight)
public:
    using ColourRule = std::function<CellLook(int column, int row)>;
    // What a context menu item of the window does with the row the menu was
    // opened on (-1 below the last row).
    using RowAction = std::function<void(int row)>;

    explicit StringGrid(QWidget* parent = nullptr);
    StringGrid(TextGrid& grid, QList<int> columnWidths, int cellHeight, QWidget* parent = nullptr);
    ~StringGrid() override;

    // The grid shown; it must outlive the view. Until one is set the view shows
    // an empty grid of its own.
    void setGrid(TextGrid& grid);
    TextGrid& grid() { return *m_grid; }
    // Widths without the 1 px grid line, given after the grid (widths beyond
    // its columns are dropped); columns beyond them are 64 px wide.
    void setColumnWidths(QList<int> widths);
    int cellHeight() const;
    void setCellHeight(int height);
    void setColourRule(ColourRule rule) { m_rule = std::move(rule); }
    CellLook lookOf(int column, int row) const;
    // What the grid's marking colours mean: a cell painted in one tells it to
    // assistive technology as its description.
    void setColourMeanings(QList<std::pair<Rgb, QString>> meanings) {
        m_colourMeanings = std::move(meanings);
    }
    QString colourMeaningOf(int column, int row) const;
    Rgb colourOf(int column, int row) const { return lookOf(column, row).background; }
    // The cell's text as painted: whole, or cut to the cell's width with "…".
    QString shownText(int column, int row) const;

    // The widths the member set by dragging a heading's edge (without the grid
    // line): they win over the window's widths for as long as the column exists.
    ColumnWidths memberColumnWidths() const { return m_memberWidths; }
    void setMemberColumnWidths(const ColumnWidths& widths);

    // Shows the grid's content after it changed; columns it gained get 64 px.
    // The cell the member selected last stays current where the grid still has it.
    void refresh();
    // Scrolls so that the row is the first one in view (below a fixed heading).
    void scrollToTopRow(int row);
    int topRow() const;

    // Row 0 stays above the other rows as a heading when they scroll, in bold
    // on the button face.
    void setHeadingRowFixed();
    // Where "CSV로 저장…" and "Excel로 저장…" ask for a file and say that saving failed.
    void setMessages(Messages& messages) { m_messages = &messages; }
    // An item of the window's own at the top of the context menu.
    void addMenuItem(const QString& text, RowAction action);
    // What the grid holds and when, for the name an export suggests and its
    // sheet ("결과_20261212_0908"); asked each time the member saves.
    void setExportName(std::function<QString()> name) { m_exportName = std::move(name); }
    QString exportName() const;
    // The file "CSV로 저장…" or "Excel로 저장…" offers: the export name in the
    // folder the member last saved a grid to in this run.
    QString suggestedPath(const QString& suffix) const;
    // What Ctrl+C puts on the clipboard: the selected block with its headings,
    // or the whole grid when nothing is selected.
    QString copiedText() const;
    // Writes the whole grid as CSV; the error's text when it fails.
    QString saveCsv(const QString& path) const;
    // Writes the whole grid as an Excel workbook, its sheet named as the export,
    // the cells in the grid's colours; the error's text when it fails.
    QString saveWorkbook(const QString& path) const;

signals:
    // The member selected the cell, by mouse or keyboard; nothing else (focus,
    // a reload, the program) emits it.
    void cellSelected(int column, int row);
    void cellDoubleClicked();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void selectedByMember(const QModelIndex& cell);
    // The column whose heading edge lies under the point, or -1.
    int headingEdgeAt(const QPoint& point) const;
    void setMemberWidth(int column, int width);

    TextGrid m_emptyGrid;
    TextGrid* m_grid = &m_emptyGrid;
    TextGridModel* m_model;
    QList<int> m_widths;
    ColumnWidths m_memberWidths;
    // The column being widened by a drag on row 0's edge, or -1.
    int m_resizing = -1;
    // Where the pointer would stand for a column of no width: the drag moves the edge by as much as the
    // pointer.
    int m_resizeOrigin = 0;
    // Widths set by the program, not dragged by the member.
    bool m_settingWidths = false;
    ColourRule m_rule;
    QList<std::pair<Rgb, QString>> m_colourMeanings;
    std::function<QString()> m_exportName;
    QPoint m_memberCell{-1, -1};
    bool m_headingFixed = false;
    Messages* m_messages = nullptr;
    QList<std::pair<QString, RowAction>> m_menuItems;
};

// The member's column widths of the window's grids, by the grids' names, and
// the other way: for the layout file.
GridColumnWidths memberColumnWidthsOf(const QWidget& window);
void setMemberColumnWidths(QWidget& window, const GridColumnWidths& grids);

} // namespace vantorel
