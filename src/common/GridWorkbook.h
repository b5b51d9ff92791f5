#pragma once

#include "common/Colours.h"

#include <QString>

#include <functional>

namespace vantorel {

class TextGrid;

// Writes the whole grid as an Excel workbook of one sheet named after the grid.
// Codes, names and times are text cells (005930 stays 005930, a name that looks
// like a formula stays text); other cells that read as plain numbers are
// numbers. Row 0 is the heading: bold, and frozen above the rest. Cells whose
// look is not plain white on black keep their colours; columns are as wide as
// their text. Returns the error's text when it fails.
QString saveGridWorkbook(const TextGrid& grid, const QString& sheetName,
                         const std::function<CellLook(int column, int row)>& lookOf, const QString& path);

} // namespace vantorel
