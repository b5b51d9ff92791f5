#pragma once

#include "common/Colours.h"
#include "common/Messages.h"
#include "common/TextGrid.h"

#include <QTableView>

#include <functional>

namespace vantorel {

class TextGridModel;

// A grid of strings over a TextGrid: no headers (row 0 is an ordinary row),
// grid lines, cells not editable. Each cell's background (and, where the rule
// says, its text colour and weight) comes from a colour rule; its text is
// written 2 px right of and below the cell's corner. Ctrl+C copies, and the
// context menu saves the grid as CSV or as an Excel workbook, below the items
// the window adds.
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
    Rgb colourOf(int column, int row) const { return lookOf(column, row).background; }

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
    // What Ctrl+C puts on the clipboard: the selected block with its headings,
    // or the whole grid when nothing is selected.
    QString copiedText() const;
    // Writes the whole grid as CSV; the error's text when it fails.
    QString saveCsv(const QString& path) const;
    // Writes the whole grid as an Excel workbook, its sheet named after the
    // grid, the cells in the grid's colours; the error's text when it fails.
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
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString sheetName() const;
    void selectedByMember(const QModelIndex& cell);

    TextGrid m_emptyGrid;
    TextGrid* m_grid = &m_emptyGrid;
    TextGridModel* m_model;
    QList<int> m_widths;
    ColourRule m_rule;
    QPoint m_memberCell{-1, -1};
    bool m_headingFixed = false;
    Messages* m_messages = nullptr;
    QList<std::pair<QString, RowAction>> m_menuItems;
};

} // namespace vantorel
