/*
 * Turns a TextGrid's cells into tab-separated text or CSV, and makes names for exports. Each cell
 * goes through spreadsheetSafe and then quoted, cells join with the separator, and a block that
 * starts below row 0 gets row 0's cells in front. saveGridCsv writes the CSV through QSaveFile so
 * the file is replaced whole or left as it was.
 */
#include "common/GridText.h"

#include "common/TextGrid.h"

#include <QSaveFile>
#include <QStringList>

namespace vantorel {

namespace {

// Quotes only when needed, doubling inner quotes: a"b becomes "a""b".
QString quoted(const QString& cell, QChar separator) {
    if (!cell.contains(separator) && !cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u'\r'))
        return cell;
    QString escaped = cell;
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString lineOf(const TextGrid& grid, int row, const CellBlock& block, QChar separator) {
    QStringList cells;
    for (int c = block.firstColumn; c <= block.lastColumn; ++c)
        cells << quoted(spreadsheetSafe(grid.cell(c, row)), separator);
    return cells.join(separator);
}

QStringList linesOf(const TextGrid& grid, const CellBlock& block, QChar separator) {
    QStringList lines;
    // The headings lead only when the block starts below them; a block from row 0 takes row 0
    // once, in the loop.
    if (block.firstRow > 0)
        lines << lineOf(grid, 0, block, separator);
    for (int r = block.firstRow; r <= block.lastRow; ++r)
        lines << lineOf(grid, r, block, separator);
    return lines;
}

} // namespace

QString spreadsheetSafe(const QString& cell) {
    if (cell.isEmpty())
        return cell;
    const QChar first = cell.front();
    // "-5" stays as it is; "-x" and a lone "-" get the '.
    const bool formula = first == u'=' || first == u'+' || first == u'@' || first == u'\t' ||
                         first == u'\r' || (first == u'-' && !(cell.size() > 1 && cell[1].isDigit()));
    return formula ? QLatin1Char('\'') + cell : cell;
}

CellBlock CellBlock::whole(const TextGrid& grid) {
    // An empty grid gives -1 for the last column and row, so no cell is written.
    return {0, grid.columnCount() - 1, 0, grid.rowCount() - 1};
}

QString gridAsTabText(const TextGrid& grid, const CellBlock& block) {
    return linesOf(grid, block, u'\t').join(u'\n') + u'\n';
}

QByteArray gridAsCsv(const TextGrid& grid) {
    return "\xEF\xBB\xBF" + linesOf(grid, CellBlock::whole(grid), u',').join(QLatin1String("\r\n")).toUtf8() +
           "\r\n";
}

QString saveGridCsv(const TextGrid& grid, const QString& path) {
    QSaveFile file(path);
    const QByteArray bytes = gridAsCsv(grid);
    // A short write or a failed commit leaves the old file in place and returns the error's text;
    // the empty string means success.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

bool canStandInFileName(QChar c) {
    // Below 32 are the control characters.
    return c.unicode() >= 32 && !QStringLiteral("<>:\"|?*/\\").contains(c);
}

QString exportName(const QStringList& parts) {
    QStringList named;
    // Each part is a copy, so the caller's list is unchanged; empty parts are dropped so that no
    // "__" appears. {"a/b", "", "x"} gives "a_b_x".
    for (QString part : parts) {
        // A part typed by the member (a stock's code field) names no folder.
        for (QChar& c : part) {
            if (!canStandInFileName(c))
                c = u'_';
        }
        if (!part.isEmpty())
            named << part;
    }
    return named.join(u'_');
}

} // namespace vantorel
