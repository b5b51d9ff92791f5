#include "comparison/Comparison.h"

#include "common/TextGrid.h"
#include "comparison/PlainDecimal.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <vector>

namespace vantorel {

qint32 readCount(const QString& text) {
    if (const auto value = plainDecimal<9>(text))
        return qint32(*value);
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

namespace {

// The sell side's codes, each with the first row that has it: an open-addressed
// table over the grid's own cells, so no code is copied.
class SellCodes {
public:
    explicit SellCodes(const TextGrid& sell)
        : m_sell(sell)
        , m_mask(std::bit_ceil(size_t(std::max(2, 2 * sell.rowCount()))) - 1)
        , m_slots(m_mask + 1)
        , m_seed(QHashSeed::globalSeed())
        , m_firstOf(size_t(sell.rowCount()), 0) {
        for (int r = 1; r < sell.rowCount(); ++r)
            m_firstOf[r] = find(sell.cellText(1, r), r);
    }

    // The first sell row with the code, or 0; with `row`, the code is entered
    // at that row unless an earlier row has it.
    int find(const QString& code, int row = 0) {
        const quint32 hash = quint32(qHash(QStringView(code), m_seed));
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.row == 0) {
                if (row != 0)
                    slot = {hash, row};
                return row;
            }
            if (slot.hash == hash && m_sell.cellText(1, slot.row) == code)
                return slot.row;
        }
    }
    // The first sell row with the code of sell row `row`.
    int firstOf(int row) const { return m_firstOf[row]; }

private:
    struct Slot {
        quint32 hash = 0;
        int row = 0;
    };
    const TextGrid& m_sell;
    size_t m_mask;
    std::vector<Slot> m_slots;
    size_t m_seed;
    std::vector<int> m_firstOf;
};

// The texts of the numbers in one table, each written once and then shared: a
// table's counts repeat, and a shared text costs no allocation.
class NumberTexts {
public:
    NumberTexts(qint64 min, qint64 max, size_t uses)
        : m_min(min) {
        if (max >= min && quint64(max - min) < 4 * uses + 64)
            m_texts.resize(size_t(max - min) + 1);
    }

    QString operator()(qint64 value) {
        if (m_texts.empty())
            return QString::number(value);
        QString& text = m_texts[size_t(value - m_min)];
        if (text.isNull())
            text = QString::number(value);
        return text;
    }

private:
    qint64 m_min;
    std::vector<QString> m_texts;
};

} // namespace

void compareSnapshots(const TextGrid& buyGrid, const TextGrid& sellGrid, TextGrid& result) {
    result.setRowCount(1);
    result.setColumnCount(5);
    const QString titles[] = {QStringLiteral("종목코드"), QStringLiteral("종목명"), QStringLiteral("총매수"),
                              QStringLiteral("총매도"), QStringLiteral("매수합")};
    for (int c = 0; c < 5; ++c)
        result.setCell(c, 0, titles[c]);

    // First the rows as numbers: which grid row each comes from and its buy and
    // sell counts. A buy row takes the first sell row of its code.
    struct Row {
        const TextGrid* grid;
        int row;
        qint32 buy;
        qint32 sell;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(buyGrid.rowCount() + sellGrid.rowCount()));
    SellCodes sellCodes(sellGrid);
    std::vector<char> inBuy(size_t(sellGrid.rowCount()), 0);
    std::vector<qint32> sellCount(size_t(sellGrid.rowCount()));
    for (int r = 1; r < sellGrid.rowCount(); ++r)
        sellCount[r] = readCount(sellGrid.cellText(3, r));
    for (int r = 1; r < buyGrid.rowCount(); ++r) {
        const int first = sellCodes.find(buyGrid.cellText(1, r));
        inBuy[first] = 1;
        rows.push_back({&buyGrid, r, readCount(buyGrid.cellText(3, r)), first ? sellCount[first] : 0});
    }
    for (int r = 1; r < sellGrid.rowCount(); ++r) {
        if (!inBuy[sellCodes.firstOf(r)])
            rows.push_back({&sellGrid, r, 0, sellCount[r]});
    }

    qint64 min = 0;
    qint64 max = 0;
    for (const Row& row : rows) {
        min = std::min({min, qint64(row.buy), qint64(row.sell), qint64(row.buy) - row.sell});
        max = std::max({max, qint64(row.buy), qint64(row.sell), qint64(row.buy) - row.sell});
    }
    NumberTexts number(min, max, 3 * rows.size());
    result.setRowCount(int(rows.size()) + 1);
    int r = 1;
    for (const Row& row : rows) {
        result.setCell(0, r, row.grid->cellText(1, row.row));
        result.setCell(1, r, row.grid->cellText(2, row.row));
        result.setCell(2, r, number(row.buy));
        result.setCell(3, r, number(row.sell));
        result.setCell(4, r, number(qint64(row.buy) - row.sell));
        ++r;
    }
}

} // namespace vantorel
