/*
 * Tests TextGrid, a grid of strings addressed column first, and the routines built on it. These
 * routines split snapshot lines into fields, fill a grid from those lines, compare a buy and a
 * sell snapshot into a result grid, sort rows by a numeric column, choose cell colours and pick
 * the top row for the sell end scroll. The helpers rowsOf and gridOf convert between a grid and
 * plain lists of rows so whole grids can be compared in one expectation.
 */
#include "comparison/Comparison.h"
#include "common/TextGrid.h"
#include "comparison/GridLoader.h"
#include "comparison/GridRoutines.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Reads every row, the heading row included.
QList<QStringList> rowsOf(const TextGrid& g) {
    QList<QStringList> rows;
    for (int r = 0; r < g.rowCount(); ++r)
        rows << g.row(r);
    return rows;
}

TextGrid gridOf(const QList<QStringList>& rows) {
    // The column count comes from the first row, and rows.value(0) gives an empty list when there
    // are no rows, so an empty input makes zero columns.
    TextGrid g(int(rows.value(0).size()), int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.setCell(c, r, rows[r][c]);
    return g;
}

QStringList texts(const char* a, const char* b, const char* c) {
    return {QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(c)};
}

TEST(TextGrid, KeepsEachCellInItsPlaceThroughResizesInsertsAndReorders) {
    TextGrid g(3, 1);
    g.setCell(0, 0, QStringLiteral("h0"));
    // A row is padded or cut to the column count, so "b0" gets two empty cells and "c3" is
    // dropped.
    g.appendRow(texts("a0", "a1", "a2"));
    g.appendRow({QStringLiteral("b0")});
    g.appendRow({QStringLiteral("c0"), QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")});
    EXPECT_EQ(rowsOf(g), (QList<QStringList>{texts("h0", "", ""), texts("a0", "a1", "a2"),
                                             texts("b0", "", ""), texts("c0", "c1", "c2")}));

    // Writes outside the grid are ignored and reads outside it give a null string; column 3 is out
    // of range in a three-column grid.
    g.setCell(3, 1, QStringLiteral("x"));
    g.setCell(0, 4, QStringLiteral("x"));
    g.setCell(-1, 0, QStringLiteral("x"));
    EXPECT_EQ(g.cell(3, 1), QString());
    EXPECT_EQ(g.cell(0, 4), QString());
    EXPECT_EQ(g.cell(0, -1), QString());

    // insertRow(2) puts a blank row before the old row 2, and insertRow(99), past the end, adds a
    // blank row at the bottom.
    g.insertRow(2);
    g.insertRow(99);
    EXPECT_EQ(rowsOf(g),
              (QList<QStringList>{texts("h0", "", ""), texts("a0", "a1", "a2"), texts("", "", ""),
                                  texts("b0", "", ""), texts("c0", "c1", "c2"), texts("", "", "")}));

    // Rows 1..5 in a cycle of three and one of two; row 0 stays.
    const TextGrid before = g;
    // New row 1+i takes old row 1+p[i]. Row 1 gets old row 3 ("b0"), row 2 gets old row 1 ("a0"),
    // row 4 gets old row 5 and row 5 gets old row 4 ("c0").
    g.permuteRows(1, {2, 0, 1, 4, 3});
    EXPECT_EQ(rowsOf(g),
              (QList<QStringList>{texts("h0", "", ""), texts("b0", "", ""), texts("a0", "a1", "a2"),
                                  texts("", "", ""), texts("", "", ""), texts("c0", "c1", "c2")}));
    EXPECT_EQ(before.cell(0, 1), QStringLiteral("a0")) << "a copy keeps its own rows";

    // Shrinking drops cells for good, so growing back to four columns gives empty cells where "a2"
    // was.
    g.setColumnCount(2);
    EXPECT_EQ(g.row(5), (QStringList{QStringLiteral("c0"), QStringLiteral("c1")}));
    g.setColumnCount(4);
    EXPECT_EQ(g.row(2), (QStringList{QStringLiteral("a0"), QStringLiteral("a1"), QString(), QString()}));
    g.setRowCount(2);
    EXPECT_EQ(rowsOf(g), (QList<QStringList>{{QStringLiteral("h0"), QString(), QString(), QString()},
                                             {QStringLiteral("b0"), QString(), QString(), QString()}}));
    // Growing adds rows of empty cells as wide as the current four columns.
    g.setRowCount(3);
    EXPECT_EQ(g.row(2), QStringList(4));
}

TEST(GridLoader, TheFieldSplitter) {
    // The cases show the rules. Empty fields between commas are kept and spaces are not trimmed. A
    // single trailing empty field is dropped, so "a," gives one field and "," gives one empty
    // field, and an empty line gives none.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("0930,005930,삼성전자,12"),
         {QStringLiteral("0930"), QStringLiteral("005930"), QStringLiteral("삼성전자"),
          QStringLiteral("12")}},
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral(",a"), {QString(), QStringLiteral("a")}},
        {QStringLiteral("a,"), {QStringLiteral("a")}},
        {QStringLiteral(" a , b "), {QStringLiteral(" a "), QStringLiteral(" b ")}},
        {QString(), {}},
        {QStringLiteral(","), {QString()}},
    };
    for (const auto& [line, fields] : cases)
        EXPECT_EQ(splitFields(line), fields) << line.toStdString();
}

TEST(GridLoader, FillsAResetGridLineByLine) {
    TextGrid g;
    resetGrid(g, 4);
    // The first line sets four columns. "093015" keeps only its first four characters, "0930". The
    // extra field in the third line shifts its values, so the count column holds the name. The
    // six-field line is cut to four and the one-field line is padded.
    loadGridFromLines(g, {QStringLiteral("Time,Stock Code,Stock Name,Occurrences"),
                          QStringLiteral("093015,005930,삼성전자,12"),
                          QStringLiteral("101500,000660,,하이닉스,3"), QStringLiteral("1,2,3,4,5,6"),
                          QStringLiteral("x")});
    EXPECT_EQ(rowsOf(g),
              (QList<QStringList>{
                  {QStringLiteral("Time"), QStringLiteral("Stock Code"), QStringLiteral("Stock Name"),
                   QStringLiteral("Occurrences")},
                  {QStringLiteral("0930"), QStringLiteral("005930"), QStringLiteral("삼성전자"),
                   QStringLiteral("12")},
                  {QStringLiteral("1015"), QStringLiteral("000660"), QString(), QStringLiteral("하이닉스")},
                  {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
                  {QStringLiteral("x"), QString(), QString(), QString()},
              }));

    // A three-field first line makes three columns whatever follows.
    TextGrid three;
    resetGrid(three, 4);
    // The first line's field count replaces the four columns the reset gave.
    loadGridFromLines(three, {QStringLiteral("a,b,c"), QStringLiteral("1,2,3,4")});
    EXPECT_EQ(three.columnCount(), 3);
    EXPECT_EQ(three.row(1), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    // A damaged first line makes no more columns than a grid can show at once.
    TextGrid wide;
    resetGrid(wide, 4);
    // 5000 commas make thousands of fields, but the column count stops at kMaxSnapshotColumns.
    loadGridFromLines(wide, {QString(QStringLiteral(",")).repeated(5000), QStringLiteral("1,2,3,4")});
    EXPECT_EQ(wide.columnCount(), kMaxSnapshotColumns);
    EXPECT_EQ(wide.row(1).mid(0, 5), (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                                  QStringLiteral("3"), QStringLiteral("4"), QString()}));

    // An empty buffer leaves the reset grid.
    TextGrid empty;
    resetGrid(empty, 4);
    // No lines leaves the single empty row the reset made.
    loadGridFromLines(empty, {});
    EXPECT_EQ(rowsOf(empty), (QList<QStringList>{{QString(), QString(), QString(), QString()}}));
}

const QStringList kHeader{QStringLiteral("Time"), QStringLiteral("Stock Code"), QStringLiteral("Stock Name"),
                          QStringLiteral("Occurrences")};
const QStringList kTitles{QStringLiteral("종목코드"), QStringLiteral("종목명"), QStringLiteral("총매수"),
                          QStringLiteral("총매도"), QStringLiteral("매수합")};

// Builds a snapshot row with a fixed time, then a code, a name and a count.
QStringList stock(const char* code, const char* name, const char* count) {
    return {QStringLiteral("0900"), QString::fromUtf8(code), QString::fromUtf8(name),
            QString::fromUtf8(count)};
}

QStringList result(const char* code, const char* name, const char* buy, const char* sell, const char* diff) {
    return {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(buy), QString::fromUtf8(sell),
            QString::fromUtf8(diff)};
}

// The cases show one result row per buy row in buy order, then one row per sell-only row. Each row
// holds the code, the name, buy, sell and buy minus sell, with the name taken from the buy side. A
// count that is not a number reads as 0, "07" reads 7, and a count past 32 bits reads as 0. Each
// buy duplicate pairs with the first sell row of its code, so 4-1=3 and 6-1=5, and the second sell
// row for that code appears nowhere. Codes compare case-sensitively, and row 0 of each side is
// taken as a heading even when it is empty.
TEST(Comparison, BuildsOneRowPerBuyRowThenTheSellOnlyRows) {
    struct Case {
        const char* what;
        QList<QStringList> buy;
        QList<QStringList> sell;
        QList<QStringList> expected;
    };
    const QList<QStringList> reset{{QString(), QString(), QString(), QString()}};
    const Case cases[] = {
        {"buy only, sell only, both, leading zero, junk",
         {kHeader, stock("111111", "가", "5"), stock("333333", "다", "07"), stock("444444", "라", "x")},
         {kHeader, stock("222222", "나", "3"), stock("333333", "다다", "2")},
         {kTitles, result("111111", "가", "5", "0", "5"), result("333333", "다", "7", "2", "5"),
          result("444444", "라", "0", "0", "0"), result("222222", "나", "0", "3", "-3")}},
        {"duplicate codes on each side",
         {kHeader, stock("111111", "가", "4"), stock("111111", "가2", "6")},
         {kHeader, stock("111111", "가", "1"), stock("111111", "가", "9"), stock("555555", "마", "2"),
          stock("555555", "마", "3")},
         {kTitles, result("111111", "가", "4", "1", "3"), result("111111", "가2", "6", "1", "5"),
          result("555555", "마", "0", "2", "-2"), result("555555", "마", "0", "3", "-3")}},
        {"codes compare exactly",
         {kHeader, stock("00593a", "a", "1")},
         {kHeader, stock("00593A", "A", "1")},
         {kTitles, result("00593a", "a", "1", "0", "1"), result("00593A", "A", "0", "1", "-1")}},
        // "07" reads 7 in any base; these do not.
        {"leading zeros, also after a sign or a space",
         {kHeader, stock("111111", "가", "010"), stock("222222", "나", "+010")},
         {kHeader, stock("111111", "가", " 08"), stock("222222", "나", "08")},
         {kTitles, result("111111", "가", "10", "8", "2"), result("222222", "나", "10", "8", "2")}},
        {"count beyond 32 bits",
         {kHeader, stock("1", "a", "2147483648")},
         {kHeader},
         {kTitles, result("1", "a", "0", "0", "0")}},
        {"both reset", reset, reset, {kTitles}},
        {"headers only", {kHeader}, {kHeader}, {kTitles}},
        {"one side reset",
         reset,
         {kHeader, stock("222222", "나", "3")},
         {kTitles, result("222222", "나", "0", "3", "-3")}},
    };
    for (const Case& c : cases) {
        TextGrid total;
        // The grid is reset to two columns, so the five result columns must come from
        // compareSnapshots itself.
        resetGrid(total, 2);
        compareSnapshots(gridOf(c.buy), gridOf(c.sell), total);
        EXPECT_EQ(rowsOf(total), c.expected) << c.what;
    }
}

// The expected orders are those of swapping row i with every later row holding a larger value.
// With A1,B2,C1,D3 that goes to B,A,C,D and then D,A,C,B at i=0, then D,B,C,A at i=1. Equal values
// are therefore not kept in file order. Negative values sort below the junk and empty cells, which
// read as 0.
TEST(sortRowsDescending, ReproducesTheExchangeSortTiesIncluded) {
    struct Case {
        const char* what;
        QList<QStringList> rows; // name, value
        QStringList order;
    };
    const auto row = [](const char* name, const char* value) {
        return QStringList{QString::fromUtf8(name), QString::fromUtf8(value)};
    };
    const QStringList head{QStringLiteral("name"), QStringLiteral("value")};
    const Case cases[] = {
        {"plain",
         {head, row("a", "3"), row("b", "10"), row("c", "7")},
         {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}},
        {"ties",
         {head, row("A", "1"), row("B", "1"), row("C", "2")},
         {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}},
        // Not what a stable sort gives (D, B, A, C).
        {"ties moved by larger values",
         {head, row("A", "1"), row("B", "2"), row("C", "1"), row("D", "3")},
         {QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}},
        {"negative and junk as 0",
         {head, row("a", "-3"), row("b", "x"), row("c", ""), row("d", "1")},
         {QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}},
        {"64-bit values",
         {head, row("a", "4294967296"), row("b", "9223372036854775807"), row("c", "1")},
         {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}},
        {"two stocks", {head, row("a", "1"), row("b", "2")}, {QStringLiteral("b"), QStringLiteral("a")}},
        {"one stock", {head, row("a", "1")}, {QStringLiteral("a")}},
    };
    for (const Case& c : cases) {
        TextGrid g = gridOf(c.rows);
        sortRowsDescending(g, 1);
        QStringList order;
        for (int r = 1; r < g.rowCount(); ++r)
            order << g.cell(0, r);
        EXPECT_EQ(order, c.order) << c.what;
        // The heading row never moves.
        EXPECT_EQ(g.row(0), head) << c.what;
    }
    // A column without numbers leaves the rows where they were.
    TextGrid names = gridOf({head, row("b", "1"), row("a", "2")});
    // Every name reads as 0, so no row is larger and nothing is swapped.
    sortRowsDescending(names, 0);
    EXPECT_EQ(names.cell(0, 1), QStringLiteral("b"));
}

TEST(GridRoutines, ResetsAndColoursAndTheSellEndScroll) {
    TextGrid g = gridOf({{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}});
    // Resetting drops every row and leaves one empty row five columns wide.
    resetGrid(g, 5);
    EXPECT_EQ(rowsOf(g), (QList<QStringList>{{QString(), QString(), QString(), QString(), QString()}}));
    EXPECT_EQ(resultCellColour(g, 0, 0, QStringLiteral("000000")), kWhite);

    const TextGrid snap =
        gridOf({kHeader, stock("005930", "삼성전자", "3"), stock("000660", "하이닉스", "1")});
    // A snapshot row is red in any column when its code equals the chosen code, and white
    // otherwise; the heading stays white even when its text equals the chosen one.
    EXPECT_EQ(snapshotCellColour(snap, 3, 1, QStringLiteral("005930")), kRed);
    EXPECT_EQ(snapshotCellColour(snap, 0, 2, QStringLiteral("005930")), kWhite);
    EXPECT_EQ(snapshotCellColour(snap, 0, 1, QStringLiteral("005931")), kWhite);
    EXPECT_EQ(snapshotCellColour(snap, 1, 0, QStringLiteral("Stock Code")), kWhite);

    const TextGrid total =
        gridOf({kTitles, result("111111", "가", "5", "0", "5"), result("222222", "나", "0", "3", "-3"),
                result("333333", "다", "4", "2", "2"), result("444444", "라", "0", "0", "0"),
                result("555555", "마", "00", "1", "-1")});
    // The cases show the result colours. A sell cell reading "0" gives pink, including row 4 where
    // both are "0". Otherwise a buy cell reading "0" gives blue, and anything else gives white.
    // The text is compared, not the number, so "00" in row 5 gives white. A chosen code turns its
    // whole row red, and the heading row is white.
    const struct {
        int row;
        const char* chosen;
        Rgb colour;
    } colours[] = {
        {1, "000000", kBuyPink}, {2, "000000", kSellBlue}, {3, "000000", kWhite},
        {4, "000000", kBuyPink}, {5, "000000", kWhite},    {1, "111111", kRed},
        {2, "222222", kRed},     {3, "333333", kRed},      {0, "종목코드", kWhite},
    };
    for (const auto& c : colours) {
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(resultCellColour(total, col, c.row, QString::fromUtf8(c.chosen)), c.colour)
                << c.row << " " << c.chosen;
    }

    // The values fit a top row of count minus 24, never below zero: 31 gives 7, 25 gives 1, and 24
    // gives 0.
    EXPECT_EQ(sellEndTopRow(31), 7);
    EXPECT_EQ(sellEndTopRow(25), 1);
    EXPECT_EQ(sellEndTopRow(24), 0);
}

} // namespace
} // namespace vantorel
