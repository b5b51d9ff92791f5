#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantorel {

class TextGrid;

// A block of a grid's cells for a spreadsheet: columns `firstColumn` to
// `lastColumn` of rows `firstRow` to `lastRow`, led by row 0's cells of those
// columns (the headings) when the block starts below it.
struct CellBlock {
    int firstColumn = 0;
    int lastColumn = 0;
    int firstRow = 0;
    int lastRow = 0;
    static CellBlock whole(const TextGrid& grid);
};

// A cell as it may reach a spreadsheet: text that a spreadsheet would run as a
// formula (a start of =, +, @, a tab, a CR, or - not before a digit) gets a
// leading ' so that it stays text; numbers such as -5 stay numbers.
QString spreadsheetSafe(const QString& cell);

// Whether `c` may stand in a file's name on every system the program runs on
// (no control character, no path separator, none of Windows' reserved marks).
bool canStandInFileName(QChar c);

// An export's name (a file's without its suffix, a workbook's sheet) from what
// the grid holds and when ("결과", "20261212_0908"): the parts given joined by
// "_", any character a file name cannot hold made "_".
QString exportName(const QStringList& parts);

// Tab-separated lines, as spreadsheets paste them; a cell holding a tab, a line
// break or a quote is quoted. Cells are made spreadsheet-safe.
QString gridAsTabText(const TextGrid& grid, const CellBlock& block);

// The whole grid as CSV in UTF-8 with a byte-order mark (so that a spreadsheet
// reads the Korean names right), CR LF line ends, quoted where needed, cells
// made spreadsheet-safe.
QByteArray gridAsCsv(const TextGrid& grid);
// Writes gridAsCsv to the file whole or not at all; the error's text when it fails.
QString saveGridCsv(const TextGrid& grid, const QString& path);

} // namespace vantorel
