/*
 * Runs the vantorel-cli compare command as a child process on a buy and a sell snapshot file and
 * checks the CSV and the workbook it writes. write() puts snapshot bytes on disk, and
 * test::snapshotFile builds those bytes from comma-separated lines. test::readWorkbook gives the
 * xlsx back as JSON holding sheet names, the freeze cell and rows of cells with value, type, fill
 * and bold, which the test then checks cell by cell.
 */
#include "support/QtPrinters.h"
#include "support/Snapshots.h"
#include "support/ToolProcess.h"
#include "support/Workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace vantorel {
namespace {

// ASSERT_TRUE here returns only from this helper, so a failed open is recorded but the test
// continues.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// vantorel-cli compare writes the result table as the result grid's menu does:
// a name from the data server that looks like a formula stays text, codes keep
// their zeros, counts are numbers, one-sided rows keep their colours.
TEST(CompareExport, TheResultTableGoesToCsvAndToAWorkbookHeadless) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // The digits after the side letter in these file names reappear in the workbook's sheet name.
    const QString buy = folder.filePath(QStringLiteral("B20250701_0901.dat"));
    const QString sell = folder.filePath(QStringLiteral("S20250701_0901.dat"));
    // One name starts with "=" and another with "@", both text that a spreadsheet could take as a
    // formula.
    write(buy, test::snapshotFile({"0901,005930,삼성전자,12", "0901,000001,=1+41,5"}));
    write(sell, test::snapshotFile({"0901,005930,삼성전자,3", "0901,035420,@NAVER,9"}));
    const QString csv = folder.filePath(QStringLiteral("결과.csv"));
    const QString xlsx = folder.filePath(QStringLiteral("결과.xlsx"));

    const test::ToolRun run =
        test::runTool(QStringLiteral("vantorel-cli"), {QStringLiteral("compare"), QStringLiteral("--csv"),
                                                       csv, QStringLiteral("--xlsx"), xlsx, buy, sell});
    // The tool's error output is printed if it exits with a nonzero code.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QByteArray csvText = csvFile.readAll();
    // The CSV begins with a UTF-8 byte order mark and ends each line with CRLF.
    EXPECT_TRUE(csvText.startsWith("\xEF\xBB\xBF종목코드,종목명,총매수,총매도,매수합\r\n"))
        << csvText.toStdString();
    // This row shows the formula-like name written with a leading apostrophe, the code with its
    // zeros kept, and buy 5, sell 0, difference 5.
    EXPECT_TRUE(csvText.contains("\r\n000001,'=1+41,5,0,5\r\n")) << csvText.toStdString();
    EXPECT_TRUE(csvText.contains(",'@NAVER,")) << csvText.toStdString();

    const QJsonObject book = test::readWorkbook(xlsx);
    EXPECT_EQ(book[QStringLiteral("sheets")].toArray().at(0).toString(),
              QStringLiteral("결과_20250701_0901"));
    EXPECT_EQ(book[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // That is a heading plus three rows: the code on both sides merges into one row, and the other
    // two codes are each on one side only.
    ASSERT_EQ(rows.size(), 4);
    QHash<QString, QJsonArray> byCode;
    for (int r = 1; r < rows.size(); ++r)
        byCode.insert(rows[r].toArray()[0].toObject()[QStringLiteral("value")].toString(), rows[r].toArray());
    ASSERT_EQ(byCode.size(), 3);
    const auto cell = [&](const char* code, int c) {
        return byCode.value(QString::fromLatin1(code))[c].toObject();
    };
    for (const char* code : {"005930", "000001", "035420"}) {
        // Code and name cells must be string type "s", and the three count columns number type
        // "n".
        EXPECT_EQ(cell(code, 0)[QStringLiteral("type")].toString(), QStringLiteral("s")) << code;
        EXPECT_EQ(cell(code, 1)[QStringLiteral("type")].toString(), QStringLiteral("s")) << code;
        for (int c = 2; c < 5; ++c)
            EXPECT_EQ(cell(code, c)[QStringLiteral("type")].toString(), QStringLiteral("n")) << code << c;
    }
    // In the workbook the name keeps its text without an apostrophe, since the cell is typed as a
    // string.
    EXPECT_EQ(cell("000001", 1)[QStringLiteral("value")].toString(), QStringLiteral("=1+41"));
    EXPECT_EQ(cell("000001", 2)[QStringLiteral("value")].toInt(), 5);
    EXPECT_EQ(cell("035420", 1)[QStringLiteral("value")].toString(), QStringLiteral("@NAVER"));
    EXPECT_EQ(cell("035420", 3)[QStringLiteral("value")].toInt(), 9);
    // Buy only pink, sell only blue, both sides plain.
    EXPECT_EQ(cell("000001", 0)[QStringLiteral("fill")].toString(), QStringLiteral("FFFEC2D2"));
    EXPECT_EQ(cell("035420", 0)[QStringLiteral("fill")].toString(), QStringLiteral("FFACABE9"));
    EXPECT_TRUE(cell("005930", 0)[QStringLiteral("fill")].isNull());
    // Every heading cell must be bold.
    for (const QJsonValue heading : rows[0].toArray())
        EXPECT_TRUE(heading.toObject()[QStringLiteral("bold")].toBool());
}

} // namespace
} // namespace vantorel
