/*
 * Splits comma-separated snapshot lines into fields, either as a string list or straight into a
 * TextGrid; both go through forEachField, so the grid path reads each field as a view and copies
 * only the text it stores.
 */
#include "comparison/GridLoader.h"

#include "common/TextGrid.h"

namespace vantorel {

QStringList splitFields(const QString& line, int maxFields) {
    QStringList fields;
    forEachField(line, maxFields, [&](int, QStringView field) { fields << field.toString(); });
    return fields;
}

void loadGridFromLines(TextGrid& grid, const TextLines& lines) {
    grid.setRowCount(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            int columns = 0;
            // Only the first line sets the column count. A later line with more fields is cut to
            // that count, and one with fewer leaves its remaining cells as they were.
            forEachField(lines[0], kMaxSnapshotColumns, [&](int, QStringView) { ++columns; });
            grid.setColumnCount(columns);
        }
        const int columns = grid.columnCount();
        forEachField(lines[i], columns, [&](int j, QStringView field) {
            // The first field is cut to four characters, so "ABCDEF" is stored as "ABCD" and "AB"
            // stays "AB".
            grid.setCell(j, i, (j == 0 ? field.left(4) : field).toString());
        });
    }
}

} // namespace vantorel
