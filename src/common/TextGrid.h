#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vantorel {

// A grid of text cells, addressed (column, row) like the windows' string grids.
// Row 0 is an ordinary row that holds headings. A grid keeps at least one row
// and one column; cells outside it read as empty.
class TextGrid {
public:
    explicit TextGrid(int columns = 1, int rows = 1);

    int columnCount() const { return m_columns; }
    int rowCount() const { return m_rowCount; }
    void setColumnCount(int columns);
    void setRowCount(int rows);

    QString cell(int column, int row) const { return cellText(column, row); }
    // The same text without a copy, for loops over many cells.
    const QString& cellText(int column, int row) const {
        if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columns)
            return outside();
        return m_cells[qsizetype(row) * m_columns + column];
    }
    void setCell(int column, int row, const QString& text) { setCell(column, row, QString(text)); }
    void setCell(int column, int row, QString&& text) {
        if (row >= 0 && row < m_rowCount && column >= 0 && column < m_columns)
            m_cells[qsizetype(row) * m_columns + column] = std::move(text);
    }
    // A copy of the row's cells.
    QStringList row(int row) const;

    // Every cell becomes empty; the size stays.
    void clearCells();
    // A row at the end; cells beyond the column count are dropped, missing ones empty.
    void appendRow(QStringList cells);
    // An empty row before row `at`.
    void insertRow(int at);
    void reserveRows(int rows) { m_cells.reserve(qsizetype(rows) * m_columns); }
    // Reorders rows from..end: new row from + k is old row from + order[k].
    void permuteRows(int from, const QList<int>& order);

private:
    static const QString& outside();

    int m_columns;
    int m_rowCount = 0;
    // Row after row, m_columns cells each: one allocation for the whole grid.
    QList<QString> m_cells;
};

} // namespace vantorel
