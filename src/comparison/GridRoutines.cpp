#include "comparison/GridRoutines.h"

#include "common/TextGrid.h"
#include "comparison/PlainDecimal.h"

#include <QList>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vantorel {

namespace {

qint64 sortKey(const QString& text) {
    if (const auto value = plainDecimal<18>(text))
        return *value;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

void resetGrid(TextGrid& grid, int columns) {
    // Rows that go need no emptying first.
    grid.setRowCount(1);
    grid.clearCells();
    grid.setColumnCount(columns);
}

// The exchange sort's order, computed without its quadratic passes.
//
// A pass from row i carries the largest value met so far down the rows and,
// wherever it meets a larger one, drops what it carried there and picks that
// up. Seen from the rows holding a value v or more, a pass removes the first
// of them (the row the pass fills), and when that first row holds exactly v,
// its stock moves into the place of the first larger row. So among the rows
// of value v, split by the larger rows into runs R0 G R1 G R2 ..., every larger
// row turns R0 into R0 rotated left by one and followed by the next run (or,
// while R0 is empty, into the next run alone); once no larger row is left,
// R0 is the order in which the value-v rows come out. Equal values never
// exchange directly, so this is the whole order: values largest first, each
// group in its R0 order.
void sortRowsDescending(TextGrid& grid, int column) {
    const int n = grid.rowCount();
    if (n < 3)
        return;
    const int m = n - 1;

    std::vector<qint64> key(m);
    for (int e = 0; e < m; ++e)
        key[e] = sortKey(grid.cellText(column, e + 1));
    const auto [low, high] = std::minmax_element(key.begin(), key.end());
    const qint64 largest = *high;
    const quint64 span = quint64(largest) - quint64(*low);

    // The rows largest value first, equal values in row order: each value's
    // group is a stretch of this list. Counts span a few thousand values at
    // most, so a counting sort nearly always does.
    std::vector<int> byValue(m);
    if (span < quint64(4 * m + 1024)) {
        std::vector<int> start(span + 2, 0);
        for (const qint64 k : key)
            ++start[quint64(largest) - quint64(k) + 1];
        for (size_t v = 1; v < start.size(); ++v)
            start[v] += start[v - 1];
        for (int e = 0; e < m; ++e)
            byValue[start[quint64(largest) - quint64(key[e])]++] = e;
    } else {
        std::iota(byValue.begin(), byValue.end(), 0);
        std::stable_sort(byValue.begin(), byValue.end(), [&](int a, int b) { return key[a] > key[b]; });
    }
    // Ranks: 0 for the largest value.
    std::vector<int> rank(m);
    int ranks = 0;
    for (int k = 0; k < m; ++k) {
        if (k > 0 && key[byValue[k]] != key[byValue[k - 1]])
            ++ranks;
        rank[byValue[k]] = ranks;
    }
    ++ranks;

    // run[e]: how many larger rows stand before row e (a Fenwick tree over ranks).
    std::vector<int> tree(ranks + 1, 0);
    std::vector<int> run(m);
    for (int e = 0; e < m; ++e) {
        int larger = 0;
        for (int r = rank[e]; r > 0; r -= r & -r)
            larger += tree[r];
        run[e] = larger;
        for (int r = rank[e] + 1; r <= ranks; r += r & -r)
            ++tree[r];
    }

    // Each group's R0 as a circular list: rotating moves its head.
    std::vector<int> next(m);
    std::vector<int> prev(m);
    QList<int> order;
    order.reserve(m);
    int largerSoFar = 0;
    for (int begin = 0; begin < m;) {
        int end = begin + 1;
        while (end < m && key[byValue[end]] == key[byValue[begin]])
            ++end;
        int head = -1;
        int size = 0;
        int lastRun = 0;
        const auto rotate = [&](int steps) {
            if (size == 0)
                return;
            for (steps %= size; steps > 0; --steps)
                head = next[head];
        };
        for (int a = begin; a < end;) {
            const int t = run[byValue[a]];
            rotate(t - lastRun);
            for (; a < end && run[byValue[a]] == t; ++a) {
                const int e = byValue[a];
                if (head < 0) {
                    head = next[e] = prev[e] = e;
                } else {
                    const int tail = prev[head];
                    next[tail] = e;
                    prev[e] = tail;
                    next[e] = head;
                    prev[head] = e;
                }
                ++size;
            }
            lastRun = t;
        }
        rotate(largerSoFar - lastRun);
        for (int k = 0, e = head; k < size; ++k, e = next[e])
            order.append(e);
        largerSoFar += size;
        begin = end;
    }
    grid.permuteRows(1, order);
}

Rgb snapshotCellColour(const TextGrid& grid, int, int row, const QString& chosenCode) {
    if (row >= 1 && grid.cell(1, row) == chosenCode)
        return kRed;
    return kWhite;
}

Rgb resultCellColour(const TextGrid& grid, int, int row, const QString& chosenCode) {
    if (row < 1)
        return kWhite;
    const QString code = grid.cell(0, row);
    const bool chosen = code == chosenCode;
    if (grid.cell(3, row) == QLatin1String("0") && !chosen)
        return kBuyPink;
    if (grid.cell(2, row) == QLatin1String("0") && !chosen)
        return kSellBlue;
    return chosen ? kRed : kWhite;
}

int sellEndTopRow(int rowCount) {
    return rowCount > 24 ? rowCount - 24 : 0;
}

} // namespace vantorel
