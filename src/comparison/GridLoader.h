#pragma once

#include "common/TextLines.h"

#include <QStringList>

namespace vantorel {

class TextGrid;

// A snapshot has four fields; a grid shows at most this many, so that a damaged
// first line cannot make thousands of columns.
inline constexpr int kMaxSnapshotColumns = 16;

// The first `maxFields` ","-separated fields of a line, untrimmed: two
// separators in a row give an empty field, a separator at the end opens none,
// an empty line has none.
QStringList splitFields(const QString& line, int maxFields = kMaxSnapshotColumns);
// Calls f(index, field) for each of those fields, without copying the line.
template <typename F> void forEachField(QStringView line, int maxFields, F&& f) {
    const qsizetype length = line.size();
    qsizetype start = 0;
    for (int n = 0; start < length && n < maxFields; ++n) {
        qsizetype separator = line.indexOf(u',', start);
        if (separator < 0)
            separator = length;
        f(n, line.sliced(start, separator - start));
        start = separator + 1;
    }
}

// One grid row per buffer line, the column count taken from the first line (at
// most kMaxSnapshotColumns), the first field cut to four characters. Cells a line
// has no field for keep their text.
void loadGridFromLines(TextGrid& grid, const TextLines& lines);

} // namespace vantorel
