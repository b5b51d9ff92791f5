/*
 * Keeps the two top-ten lists of a comparison result: chosenRows picks which result rows each side
 * lists, and fillSide copies them under a copied heading while comparing each stock's balance with
 * the one remembered from its last listing. refresh runs both sides in order, buy then sell, after
 * clearing the change lines, so each refresh's lines describe only that refresh. Before a side is
 * rebuilt, its previous codes are saved, and newCodes and look compare the rebuilt list against
 * them.
 */
#include "live/TopTen.h"

#include "comparison/Comparison.h"

#include <QList>

namespace vantorel {

namespace {

constexpr int kCode = 0;
constexpr int kName = 1;
constexpr int kBuyCount = 2;
constexpr int kSellCount = 3;
constexpr int kBalance = 4;
constexpr int kColumns = 5;

// The result rows a side lists, in the order it lists them.
QList<int> chosenRows(const TextGrid& result, int condition, bool buySide) {
    // Row 0 is the heading, so the stock rows run from 1 to last.
    const int last = result.rowCount() - 1;
    QList<int> rows;
    // Buy takes rows from the top and sell from the bottom. With 24 stocks (last 24), buy lists
    // rows 1 to 10 and sell rows 24 down to 15; with only 5 stocks, both sides list the same five
    // rows.
    if (condition == TopTen::Strongest) {
        for (int k = 0; k < TopTen::kListed && k < last; ++k)
            rows.append(buySide ? 1 + k : last - k);
        return rows;
    }
    // Stocks with no count on the other side, from the side's own end.
    const int otherSide = buySide ? kSellCount : kBuyCount;
    // The whole table is scanned until ten rows qualify, so fewer than ten may be listed.
    for (int k = 0; k < last && rows.size() < TopTen::kListed; ++k) {
        const int r = buySide ? 1 + k : last - k;
        if (readCount(result.cell(otherSide, r)) == 0)
            rows.append(r);
    }
    return rows;
}

// References into one side of a TopTen, so fillSide can serve both sides.
struct Side {
    TextGrid& list;
    QStringList& shown;
    QHash<QString, qint32>& sums;
    QStringList& lines;
    bool buy;
};

void fillSide(const TextGrid& result, const QList<int>& rows, qint32 threshold, Side side) {
    // Saved before the list is emptied, so the shown codes are the ones listed before this
    // refresh.
    rememberShownCodes(side.list, side.shown);
    // Keeps only the heading row, which is then overwritten with the result's heading.
    side.list.setRowCount(1);
    for (int c = 0; c < kColumns; ++c)
        side.list.setCell(c, 0, result.cell(c, 0));
    for (const int r : rows) {
        const QString code = result.cell(kCode, r);
        const qint32 sum = readCount(result.cell(kBalance, r));
        // Wide enough for any two 32-bit balances.
        const qint64 change = qint64(sum) - side.sums.value(code, 0);
        // A code never listed before is compared with 0. With a threshold of 500 and a previous
        // buy balance of 1000, a balance of 1600 gives the line "+600". With a previous sell
        // balance of -200, a balance of -900 gives "-700".
        const bool jumped = side.buy ? change >= threshold : change <= -qint64(threshold);
        if (threshold > 0 && jumped) {
            const QString name = result.cell(kName, r);
            // A rise is written with its plus sign, a fall with its minus sign.
            side.lines.append(code + QStringLiteral(" (") + name + QStringLiteral("): ") +
                              (side.buy ? QStringLiteral("+") : QString()) + QString::number(change));
        }
        // The balance is remembered only for codes placed in this side's list.
        side.sums.insert(code, sum);
        QStringList cells;
        cells.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c)
            cells.append(result.cell(c, r));
        side.list.appendRow(std::move(cells));
    }
}

} // namespace

void rememberShownCodes(const TextGrid& grid, QStringList& list) {
    list.clear();
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QString code = grid.cell(kCode, r);
        if (!code.isEmpty())
            list.append(code);
    }
}

bool TopTen::hasRows(const TextGrid& result) {
    // The first stock row's code decides; blanks alone count as empty.
    return !result.cell(kCode, 1).trimmed().isEmpty();
}

bool TopTen::refresh(const TextGrid& result, int condition, qint32 plus, qint32 minus) {
    if (!hasRows(result))
        return false;
    m_buyLines.clear();
    m_sellLines.clear();
    fillSide(result, chosenRows(result, condition, true), plus,
             {m_buy, shownBuyCodes, previousBuyBalance, m_buyLines, true});
    fillSide(result, chosenRows(result, condition, false), minus,
             {m_sell, shownSellCodes, previousSellBalance, m_sellLines, false});
    return true;
}

void TopTen::clearLists() {
    m_buy.clearCells();
    m_sell.clearCells();
}

QStringList TopTen::newCodes(const TextGrid& list, const QStringList& previous) {
    QStringList codes;
    for (int r = 1; r < list.rowCount(); ++r) {
        const QString code = list.cell(kCode, r);
        if (!code.isEmpty() && !previous.contains(code))
            codes.append(code);
    }
    return codes;
}

CellLook TopTen::look(const TextGrid& list, const QStringList& previous, Rgb colour, int column, int row) {
    if (row == 0)
        return {kWhite, colour, true};
    if (column == kCode) {
        const QString code = list.cell(kCode, row);
        if (!code.isEmpty() && !previous.contains(code))
            return {colour, kWhite};
    }
    return {kWhite, kBlack};
}

} // namespace vantorel
