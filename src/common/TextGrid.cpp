/*
 * Keeps a resizable grid of strings in one row-major list, where cell (c, r) sits at index r *
 * m_columns + c. Every change of shape (column count, row count, append, insert, reorder) keeps
 * the list's length equal to m_rowCount * m_columns, which the header's bounds checks rely on.
 */
#include "common/TextGrid.h"

#include <algorithm>
#include <vector>

namespace vantorel {

// m_columns is set first because setRowCount sizes the list by it.
TextGrid::TextGrid(int columns, int rows)
    : m_columns(std::max(1, columns)) {
    setRowCount(rows);
}

// A function-local static lets cellText return a reference for out-of-range cells without a
// temporary.
const QString& TextGrid::outside() {
    static const QString empty;
    return empty;
}

void TextGrid::setColumnCount(int columns) {
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    // The row stride changes, so every cell moves to a new list. For example, 2 rows going from 3
    // columns to 2: old (c1, r1) at index 4 lands at 3, and column 2 is dropped; when growing, the
    // new cells are empty.
    QList<QString> cells(qsizetype(m_rowCount) * columns);
    const int kept = std::min(columns, m_columns);
    for (int r = 0; r < m_rowCount; ++r) {
        for (int c = 0; c < kept; ++c)
            cells[qsizetype(r) * columns + c] = std::move(m_cells[qsizetype(r) * m_columns + c]);
    }
    m_cells = std::move(cells);
    m_columns = columns;
}

void TextGrid::setRowCount(int rows) {
    m_rowCount = std::max(1, rows);
    // Rows are contiguous, so a resize only drops the last rows or appends empty ones.
    m_cells.resize(qsizetype(m_rowCount) * m_columns);
}

QStringList TextGrid::row(int row) const {
    // A row outside the grid reads as m_columns empty strings, as cellText does.
    if (row < 0 || row >= m_rowCount)
        return QStringList(m_columns);
    return m_cells.mid(qsizetype(row) * m_columns, m_columns);
}

void TextGrid::clearCells() {
    for (QString& c : m_cells)
        c.clear();
}

void TextGrid::appendRow(QStringList cells) {
    cells.resize(m_columns);
    for (QString& c : cells)
        m_cells.append(std::move(c));
    ++m_rowCount;
}

void TextGrid::insertRow(int at) {
    // A negative `at` inserts at the top, and one past the end appends.
    at = std::clamp(at, 0, m_rowCount);
    m_cells.insert(qsizetype(at) * m_columns, m_columns, QString());
    ++m_rowCount;
}

void TextGrid::permuteRows(int from, const QList<int>& order) {
    // In place, one cycle of the permutation at a time: each row moves once.
    QString* rows = m_cells.data() + qsizetype(from) * m_columns;
    const auto at = [&](int k) { return rows + qsizetype(k) * m_columns; };
    const auto swapRows = [&](QString* a, QString* b) { std::swap_ranges(a, a + m_columns, b); };
    std::vector<bool> placed(size_t(order.size()));
    QList<QString> held(m_columns);
    for (int start = 0; start < int(order.size()); ++start) {
        if (placed[start] || order[start] == start)
            continue;
        // The start row is parked in `held` so the cycle can be walked. With order {1,2,0}: row 0
        // takes old row 1, row 1 takes old row 2, then order[2] == 0 ends the loop and row 2 takes
        // the held old row 0. `order` is taken as a permutation of 0..size-1, with from + size
        // within the rows.
        swapRows(held.data(), at(start));
        int k = start;
        for (; order[k] != start; k = order[k]) {
            swapRows(at(k), at(order[k]));
            placed[k] = true;
        }
        swapRows(at(k), held.data());
        placed[k] = true;
    }
}

} // namespace vantorel
