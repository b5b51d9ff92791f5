#include "comparison/GridLoader.h"

#include "common/TextGrid.h"

namespace vantorel {

int positionFrom(const QString& needle, const QString& text, int offset) {
    if (offset < 1 || offset > text.size())
        return 0;
    return int(text.indexOf(needle, offset - 1)) + 1;
}

QStringList splitFields(const QString& line, int maxFields) {
    QStringList fields;
    int pos = 1;
    const int length = int(line.size());
    while (pos <= length && fields.size() < maxFields) {
        int sep = positionFrom(QStringLiteral(","), line, pos);
        if (sep == 0)
            sep = length + 1;
        fields << line.mid(pos - 1, sep - pos);
        pos = sep + 1;
    }
    return fields;
}

void loadGridFromLines(TextGrid& grid, const QStringList& lines) {
    grid.setRowCount(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = splitFields(lines[i], kMaxSnapshotColumns);
        if (i == 0)
            grid.setColumnCount(int(fields.size()));
        for (int j = 0; j < fields.size() && j < grid.columnCount(); ++j)
            grid.setCell(j, i, j == 0 ? fields[j].left(4) : fields[j]);
    }
}

} // namespace vantorel
