/*
 * Tests the helpers that carry a TextGrid's cells out of the program. spreadsheetSafe guards cells
 * a spreadsheet would evaluate; CSV and tab text are built from the grid; an .xlsx workbook is
 * read back as JSON through a test helper; and exportName builds file names. Row 0 of each grid
 * holds the headings, set with setCell before appendRow adds the data rows beneath them.
 */
#include "common/GridText.h"
#include "common/GridWorkbook.h"
#include "common/TextGrid.h"
#include "support/QtPrinters.h"
#include "support/Workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

namespace vantorel {
namespace {

// Text starting with =, +, @, tab or CR gains a leading apostrophe. A leading minus does too
// unless a number follows, so "-5" and "-1234.5" stay while "-" and "- 5" are quoted. Leading
// zeros, Hangul, an inner = or tab, and the empty string pass unchanged.
TEST(SpreadsheetSafe, TextThatASpreadsheetWouldRunGetsALeadingQuoteAndNumbersStay) {
    const std::pair<const char*, const char*> cases[] = {
        {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
        {"=1+41", "'=1+41"},
        {"+82", "'+82"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tname", "'\tname"},
        {"\rname", "'\rname"},
        {"-cmd|' /C calc'!A0", "'-cmd|' /C calc'!A0"},
        {"-", "'-"},
        {"- 5", "'- 5"},
        {"-5", "-5"},
        {"-1234.5", "-1234.5"},
        {"005930", "005930"},
        {"삼성전자", "삼성전자"},
        {"A=B", "A=B"},
        {"NAVER\t탭", "NAVER\t탭"},
        {"", ""},
    };
    for (const auto& [cell, safe] : cases)
        EXPECT_EQ(spreadsheetSafe(QString::fromUtf8(cell)), QString::fromUtf8(safe)) << cell;
}

TEST(SpreadsheetSafe, CsvAndClipboardTextCarryTheGuardedCells) {
    TextGrid grid(3, 1);
    grid.setCell(0, 0, QStringLiteral("종목코드"));
    grid.setCell(1, 0, QStringLiteral("종목명"));
    grid.setCell(2, 0, QStringLiteral("총매수"));
    grid.appendRow({QStringLiteral("005930"), QStringLiteral("=1+41"), QStringLiteral("-5")});
    grid.appendRow({QStringLiteral("000001"), QStringLiteral("\t@x"), QStringLiteral("+3")});
    // The CSV starts with the UTF-8 byte-order mark and ends each row with CR LF; guarded cells
    // keep their apostrophe and "-5" stays bare.
    EXPECT_EQ(gridAsCsv(grid),
              QByteArray("\xEF\xBB\xBF"
                         "종목코드,종목명,총매수\r\n005930,'=1+41,-5\r\n000001,'\t@x,'+3\r\n"));
    // Tab text ends rows with LF and wraps the guarded cell that holds a tab in double quotes, so
    // the tab is not read as a column break.
    EXPECT_EQ(gridAsTabText(grid, CellBlock::whole(grid)),
              QStringLiteral("종목코드\t종목명\t총매수\n005930\t'=1+41\t-5\n000001\t\"'\t@x\"\t'+3\n"));
}

// What a member opening the workbook sees: each cell's type, text and look.
TEST(GridWorkbook, CodesAndNamesAreTextCountsAreNumbersInTheGridsLook) {
    QTemporaryDir dir;
    TextGrid grid(5, 1);
    const QStringList headings{QStringLiteral("종목코드"), QStringLiteral("종목명"), QStringLiteral("총매수"),
                               QStringLiteral("총매도"), QStringLiteral("매수합")};
    for (int c = 0; c < 5; ++c)
        grid.setCell(c, 0, headings[c]);
    grid.appendRow({QStringLiteral("005930"), QStringLiteral("삼성전자우선주식회사"), QStringLiteral("12"),
                    QStringLiteral("0"), QStringLiteral("-5")});
    grid.appendRow({QStringLiteral("352820"), QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("7"),
                    QStringLiteral(""), QStringLiteral("1234567890123")});
    // Row 1 gets only a fill; column 0 of row 2 gets a fill, a font colour and bold. The checks
    // below show that the first CellLook argument becomes the fill and the second the font.
    const auto look = [](int c, int r) {
        if (r == 1)
            return CellLook(kBuyPink);
        if (r == 2 && c == 0)
            return CellLook(kRed, kPureBlue, true);
        return CellLook();
    };
    const QString path = QDir(dir.path()).filePath(QStringLiteral("결과.xlsx"));
    // An empty returned string means success. The sheet name's brackets and slash come back as
    // underscores, so "result[1]/x" becomes "result_1__x".
    ASSERT_EQ(saveGridWorkbook(grid, QStringLiteral("result[1]/x"), look, path), QString());

    const QJsonObject book = test::readWorkbook(path);
    EXPECT_EQ(book[QStringLiteral("sheets")].toArray().at(0).toString(), QStringLiteral("result_1__x"));
    EXPECT_EQ(book[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 3);
    const auto cell = [&](int c, int r) { return rows[r].toArray()[c].toObject(); };
    struct Expected {
        int column;
        int row;
        const char* type;
        QJsonValue value;
    };
    // Codes keep leading zeros as text, and formula-like names stay strings without the CSV
    // apostrophe. Count columns become numbers, including a 13-digit one read as a double.
    const Expected expected[] = {
        {0, 0, "s", QStringLiteral("종목코드")},
        {4, 0, "s", QStringLiteral("매수합")},
        {0, 1, "s", QStringLiteral("005930")},
        {1, 1, "s", QStringLiteral("삼성전자우선주식회사")},
        {2, 1, "n", 12},
        {3, 1, "n", 0},
        {4, 1, "n", -5},
        {0, 2, "s", QStringLiteral("352820")},
        {1, 2, "s", QStringLiteral("=HYPERLINK(\"http://x\")")},
        {2, 2, "n", 7},
        {4, 2, "n", 1234567890123.0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << "cell " << e.column << "," << e.row);
        EXPECT_EQ(cell(e.column, e.row)[QStringLiteral("type")].toString(), QString::fromLatin1(e.type));
        EXPECT_EQ(cell(e.column, e.row)[QStringLiteral("value")], e.value);
    }
    for (int c = 0; c < 5; ++c) {
        EXPECT_TRUE(cell(c, 0)[QStringLiteral("bold")].toBool()) << c;
        // Only the columns other than 0 are checked for not being bold in row 2, since column 0
        // there is bold by its look.
        EXPECT_FALSE(cell(c, 2)[QStringLiteral("bold")].toBool() && c != 0) << c;
        EXPECT_EQ(cell(c, 1)[QStringLiteral("fill")].toString(), QStringLiteral("FFFEC2D2")) << c;
    }
    EXPECT_TRUE(cell(0, 2)[QStringLiteral("bold")].toBool());
    EXPECT_EQ(cell(0, 2)[QStringLiteral("fill")].toString(), QStringLiteral("FFFF0000"));
    EXPECT_EQ(cell(0, 2)[QStringLiteral("font")].toString(), QStringLiteral("FF0000FF"));
    EXPECT_TRUE(cell(1, 2)[QStringLiteral("fill")].isNull());

    // Wide enough for the longest text: ten Hangul take about twenty characters.
    const QJsonArray widths = book[QStringLiteral("widths")].toArray();
    // Widths follow the longest text in each column: the ten-Hangul name needs at least 20 and the
    // 13-digit number at least 13.
    ASSERT_EQ(widths.size(), 5);
    EXPECT_GE(widths[0].toDouble(), 8);
    EXPECT_GE(widths[1].toDouble(), 20);
    EXPECT_GE(widths[4].toDouble(), 13);

    // A folder that is not there: the reason, and no file.
    const QString nowhere = QDir(dir.path()).filePath(QStringLiteral("없는폴더/x.xlsx"));
    // A missing folder gives a non-empty reason and leaves no file behind.
    EXPECT_NE(saveGridWorkbook(grid, QStringLiteral("g"), look, nowhere), QString());
    EXPECT_FALSE(QFile::exists(nowhere));
}

// An export's name: what and when, joined; a part that could name a folder
// (typed into a code field) cannot.
TEST(ExportName, JoinsTheGivenPartsAndKeepsToOneFileName) {
    const struct {
        QStringList parts;
        QString name;
    } cases[] = {
        {{QStringLiteral("결과"), QStringLiteral("20261212_0908")}, QStringLiteral("결과_20261212_0908")},
        {{QStringLiteral("매수"), QString()}, QStringLiteral("매수")},
        {{QStringLiteral("종목"), QStringLiteral("../a:b"), QStringLiteral("20261212")},
         QStringLiteral("종목_.._a_b_20261212")},
        {{QStringLiteral("종목"), QStringLiteral("a\\b\t*?")}, QStringLiteral("종목_a_b___")},
    };
    // Non-empty parts are joined with "_" and empty ones dropped. "/", ":", "\\", tab, "*" and "?"
    // each become "_" while dots stay, so "../a:b" becomes ".._a_b".
    for (const auto& c : cases)
        EXPECT_EQ(exportName(c.parts), c.name) << c.parts.join(u'|').toStdString();
}

} // namespace
} // namespace vantorel
