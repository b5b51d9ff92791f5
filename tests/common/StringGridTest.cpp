/*
 * Exercises the string grid widget over a text grid whose row 0 holds headings. It covers copying
 * with Ctrl+C, saving through the context menu as CSV or as a workbook, cutting over-long text
 * with an ellipsis and a tooltip, and widening columns by dragging. Tests show the widget and
 * drive it with simulated keys, mouse clicks and events. They read results from the clipboard,
 * from a recording message sink that answers save dialogs from a queue, from files in a temporary
 * folder, and from the view's accessors. TextGrid cells are addressed as (column, row), while
 * model indexes use (row, column).
 */
#include "common/StringGrid.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/Workbook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

namespace vantorel {
namespace {

// Three columns, a heading row and three data rows. One name holds quotes and a comma, another a
// tab, to exercise quoting in copies and CSV.
TextGrid sampleGrid() {
    TextGrid grid(3, 1);
    grid.setCell(0, 0, QStringLiteral("종목코드"));
    grid.setCell(1, 0, QStringLiteral("종목명"));
    grid.setCell(2, 0, QStringLiteral("총매수"));
    grid.appendRow({QStringLiteral("005930"), QStringLiteral("삼성전자"), QStringLiteral("12")});
    grid.appendRow({QStringLiteral("000660"), QStringLiteral("SK \"하이닉스\", 우"), QStringLiteral("7")});
    grid.appendRow({QStringLiteral("035420"), QStringLiteral("NAVER\t탭"), QStringLiteral("-3")});
    return grid;
}

QPoint centre(StringGrid& view, int column, int row) {
    // Returns the cell's centre in viewport coordinates, which is where mouse and context-menu
    // events are delivered.
    return view.visualRect(view.model()->index(row, column)).center();
}

TEST(StringGridExport, CtrlCCopiesTheSelectedBlockWithItsHeadingsOrTheWholeGrid) {
    TextGrid grid = sampleGrid();
    StringGrid view(grid, {60, 80, 50}, 20);
    view.resize(300, 200);
    view.show();

    // No cell is selected yet, so the whole grid is copied. Cells are tab-separated with \n line
    // ends, and a cell holding a quote, comma or tab is quoted with its inner quotes doubled.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral(
                  "종목코드\t종목명\t총매수\n005930\t삼성전자\t12\n000660\t\"SK \"\"하이닉스\"\", 우\"\t7\n"
                  "035420\t\"NAVER\t탭\"\t-3\n"));

    // Two rows, two columns, picked with the mouse and shift.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre(view, 1, 1));
    // A click at column 1 row 1 and a shift-click at column 2 row 2 select a 2×2 block. The copy
    // puts those columns' heading cells on top.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(view, 2, 2));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("종목명\t총매수\n삼성전자\t12\n\"SK \"\"하이닉스\"\", 우\"\t7\n"));
}

TEST(StringGridExport, TheContextMenuSavesTheGridAsCsvForASpreadsheet) {
    QTemporaryDir dir;
    test::RecordingMessages messages;
    TextGrid grid = sampleGrid();
    StringGrid view(grid, {60, 80, 50}, 20);
    view.setObjectName(QStringLiteral("resultGrid"));
    view.setMessages(messages);
    view.resize(300, 200);
    view.show();
    // Opens the context menu on column 0 row 1. A zero-delay timer then picks the first item with
    // Down and Return, once the menu is the active popup during sendEvent.
    const auto chooseSave = [&] {
        // The member picks the menu's one item.
        QTimer::singleShot(0, [] {
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre(view, 0, 1),
                                view.mapToGlobal(centre(view, 0, 1)));
        QApplication::sendEvent(view.viewport(), &event);
    };

    const QString path = QDir(dir.path()).filePath(QStringLiteral("결과.csv"));
    // The queued path is what the save dialog answers. A later call with nothing queued counts as
    // cancelled.
    messages.saveAnswers << path;
    chooseSave();
    ASSERT_EQ(messages.asked.size(), 1);
    // The offered file name is the grid's object name with .csv.
    EXPECT_EQ(QFileInfo(messages.asked[0]).fileName(), QStringLiteral("resultGrid.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark and uses CR LF line ends. Unlike the
    // clipboard, only the quote-and-comma cell is quoted; the tab cell is written as it stands.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "종목코드,종목명,총매수\r\n005930,삼성전자,12\r\n"
                                         "000660,\"SK \"\"하이닉스\"\", 우\",7\r\n035420,NAVER\t탭,-3\r\n"));

    // Cancelled: nothing written; a folder that is not there: the member is told.
    // Each time the file is offered in the folder saved to last.
    chooseSave();
    // The cancelled save showed nothing, and the offered path has moved into the folder of the
    // last save.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(messages.asked.last(), QDir(dir.path()).filePath(QStringLiteral("resultGrid.csv")));
    const QString nowhere = QDir(dir.path()).filePath(QStringLiteral("없는폴더/결과.csv"));
    messages.saveAnswers << nowhere;
    // A path inside a folder that does not exist fails, and the member is shown the failure with
    // that path.
    chooseSave();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("CSV 파일을 저장하지 못했습니다: ") + nowhere))
        << messages.shown[0].toStdString();
    chooseSave();
    // The failed save did not move the offered folder, which stays where the last successful save
    // went.
    EXPECT_EQ(messages.asked.last(), QDir(dir.path()).filePath(QStringLiteral("resultGrid.csv")));
}

TEST(StringGridExport, TheContextMenuSavesTheGridAsAWorkbookInItsColours) {
    QTemporaryDir dir;
    test::RecordingMessages messages;
    TextGrid grid = sampleGrid();
    StringGrid view(grid, {60, 80, 50}, 20);
    view.setObjectName(QStringLiteral("buyGrid"));
    view.setMessages(messages);
    // The colour rule takes (column, row). Only row 2, the quote-and-comma row, is red.
    view.setColourRule([](int, int r) { return r == 2 ? CellLook(kRed) : CellLook(); });
    view.resize(300, 200);
    view.show();
    // The member picks the menu's second item, "Excel로 저장…".
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("CSV로 저장…"));
        EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Excel로 저장…"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[1]).center());
    });
    const QString path = QDir(dir.path()).filePath(QStringLiteral("매수.xlsx"));
    messages.saveAnswers << path;
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre(view, 0, 1),
                            view.mapToGlobal(centre(view, 0, 1)));
    QApplication::sendEvent(view.viewport(), &event);

    ASSERT_EQ(messages.asked.size(), 1);
    EXPECT_EQ(QFileInfo(messages.asked[0]).fileName(), QStringLiteral("buyGrid.xlsx"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'\n').toStdString();
    // The workbook is read back as JSON: sheet names, plus rows of cell objects with value, type
    // and fill.
    const QJsonObject book = test::readWorkbook(path);
    EXPECT_EQ(book[QStringLiteral("sheets")].toArray().at(0).toString(), QStringLiteral("buyGrid"));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // Four rows: the heading row and three data rows.
    ASSERT_EQ(rows.size(), 4);
    const auto cell = [&](int c, int r) { return rows[r].toArray()[c].toObject(); };
    EXPECT_EQ(cell(0, 1)[QStringLiteral("value")].toString(), QStringLiteral("005930"));
    // 005930 stays text, type s, so its leading zeros survive, while -3 is stored as a number,
    // type n.
    EXPECT_EQ(cell(0, 1)[QStringLiteral("type")].toString(), QStringLiteral("s"));
    EXPECT_EQ(cell(1, 2)[QStringLiteral("value")].toString(), QStringLiteral("SK \"하이닉스\", 우"));
    EXPECT_EQ(cell(2, 3)[QStringLiteral("type")].toString(), QStringLiteral("n"));
    EXPECT_EQ(cell(2, 3)[QStringLiteral("value")].toInt(), -3);
    for (int c = 0; c < 3; ++c) {
        // Every cell of row 2 is filled FFFF0000, from the red rule; no cell of row 1 has a fill.
        EXPECT_EQ(cell(c, 2)[QStringLiteral("fill")].toString(), QStringLiteral("FFFF0000")) << c;
        EXPECT_TRUE(cell(c, 1)[QStringLiteral("fill")].isNull()) << c;
    }
}

// A cell's text as painted and its tooltip: whole while it fits the cell after
// its 2 px margin, cut with "…" and whole in the tooltip once it does not.
// Copying carries the whole text.
TEST(StringGridCells, ACutTextEndsInAnEllipsisAndIsWholeInTheTooltip) {
    // Each case sets its column to widthOf's advance plus the 2 px margin. Text equal to widthOf
    // fits exactly, and one character more is cut.
    const struct {
        const char* what;
        QString text;
        QString widthOf; // the cell is as wide as this text and its margins
        bool cut;
    } cells[] = {
        {"short Hangul", QStringLiteral("삼성"), QStringLiteral("삼성전자"), false},
        {"Hangul the cell's width", QStringLiteral("에스케이엔"), QStringLiteral("에스케이엔"), false},
        {"Hangul a character over", QStringLiteral("에스케이엔지"), QStringLiteral("에스케이엔"), true},
        {"short Latin", QStringLiteral("SK"), QStringLiteral("NAVER"), false},
        {"Latin the cell's width", QStringLiteral("NAVER"), QStringLiteral("NAVER"), false},
        {"Latin a character over", QStringLiteral("NAVERS"), QStringLiteral("NAVER"), true},
    };
    const int count = int(std::size(cells));
    TextGrid grid(count, 2);
    StringGrid view(grid, {}, 20);
    const QFontMetrics metrics(view.font());
    QList<int> widths;
    for (int c = 0; c < count; ++c) {
        grid.setCell(c, 0, QString::number(c));
        grid.setCell(c, 1, cells[c].text);
        // For example, 에스케이엔 in a column as wide as itself plus 2 is whole, while 에스케이엔지 in that
        // same width is cut.
        widths << metrics.horizontalAdvance(cells[c].widthOf) + 2;
    }
    view.setColumnWidths(widths);
    view.resize(800, 100);
    view.show();

    for (int c = 0; c < count; ++c) {
        const auto& cell = cells[c];
        // The text as painted at column c, row 1.
        const QString shown = view.shownText(c, 1);
        const QVariant tip = view.model()->index(1, c).data(Qt::ToolTipRole);
        if (cell.cut) {
            // A cut text is a prefix of the original followed by … and is no wider than the column
            // less its margin. The tooltip then holds the whole text; an uncut cell has no tooltip
            // at all.
            EXPECT_TRUE(shown.endsWith(u'…')) << cell.what << ": " << shown.toStdString();
            EXPECT_TRUE(cell.text.startsWith(shown.chopped(1))) << cell.what << ": " << shown.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(shown), widths[c] - 2) << cell.what;
            EXPECT_EQ(tip.toString(), cell.text) << cell.what;
        } else {
            EXPECT_EQ(shown, cell.text) << cell.what;
            EXPECT_FALSE(tip.isValid()) << cell.what;
        }
    }

    // The pointer resting on a cut cell shows its whole text.
    const QPoint over = centre(view, 2, 1);
    // A tooltip help event sent to the viewport, standing in for the pointer resting there.
    QHelpEvent hover(QEvent::ToolTip, over, view.viewport()->mapToGlobal(over));
    QApplication::sendEvent(view.viewport(), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("에스케이엔지"));
    QToolTip::hideText();

    // With nothing selected, the whole two-row grid is copied, every text uncut.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("0\t1\t2\t3\t4\t5\n삼성\t에스케이엔\t에스케이엔지\tSK\tNAVER\tNAVERS\n"));

    // A fixed heading cut by its narrow column has its whole text as its tooltip.
    TextGrid headed(2, 2);
    headed.setCell(0, 0, QStringLiteral("시간"));
    headed.setCell(1, 0, QStringLiteral("아주 긴 제목입니다"));
    StringGrid fixed(headed, {80, 30}, 20);
    // Row 0 becomes the horizontal header, so tooltips come from headerData rather than from cell
    // data.
    fixed.setHeadingRowFixed();
    fixed.show();
    // 시간 fits in 80 px and gets no tooltip. The long title in 30 px is cut and gets its whole
    // text.
    EXPECT_FALSE(fixed.model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(fixed.model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("아주 긴 제목입니다"));
}

// The member widens a column by dragging its heading's right edge: row 0's
// cell where the heading is a row, the fixed heading where there is one. The
// width stays through reloads; elsewhere a press on the heading still chooses it.
TEST(StringGridColumns, TheMemberWidensAColumnByDraggingItsHeadingsEdge) {
    TextGrid grid = sampleGrid();
    StringGrid view(grid, {60, 80, 50}, 20);
    view.resize(400, 200);
    view.show();
    QSignalSpy chosen(&view, &StringGrid::cellSelected);
    QWidget* cells = view.viewport();
    // One pixel inside column 1's right edge, at y 10, inside row 0, whose cells act as headings
    // here.
    const QPoint edge(view.columnViewportPosition(1) + view.columnWidth(1) - 1, 10);

    QTest::mouseMove(cells, edge);
    // Hovering on the edge shows the split cursor.
    EXPECT_EQ(cells->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(cells, Qt::LeftButton, {}, edge);
    QTest::mouseMove(cells, edge + QPoint(40, 0));
    QTest::mouseRelease(cells, Qt::LeftButton, {}, edge + QPoint(40, 0));
    // A 40 px drag from 80 shows 121, while the recorded member width is 120. The shown width is
    // one more than the recorded one here, as with 85 and 86 below.
    EXPECT_EQ(view.columnWidth(1), 80 + 40 + 1);
    EXPECT_EQ(view.memberColumnWidths(), (ColumnWidths{{1, 120}}));
    QTest::mouseMove(cells, centre(view, 1, 1));
    EXPECT_NE(cells->cursor().shape(), Qt::SplitHCursor);

    // The grid cut to one column and grown back: the member's width stays, the
    // window's others as they were.
    grid.setColumnCount(1);
    view.refresh();
    grid.setColumnCount(3);
    view.refresh();
    EXPECT_EQ(view.columnWidth(1), 121);
    EXPECT_EQ(view.columnWidth(2), 64 + 1);
    EXPECT_EQ(view.memberColumnWidths(), (ColumnWidths{{1, 120}}));
    QApplication::processEvents();
    // The drag on row 0 did not count as choosing a cell.
    EXPECT_EQ(chosen.count(), 0);
    QTest::mouseClick(cells, Qt::LeftButton, {}, centre(view, 1, 0));
    // A plain click on row 0 of column 1 emits cellSelected. The test waits up to a second for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.count() == 1; }, 1000));

    // A fixed heading: its own section edge.
    StringGrid fixed(grid, {60, 80, 50}, 20);
    fixed.setHeadingRowFixed();
    fixed.resize(400, 200);
    fixed.show();
    QHeaderView* heading = fixed.horizontalHeader();
    // With a fixed heading, the drag is on the header's own section edge, one pixel inside the end
    // of column 0.
    const QPoint sectionEdge(heading->sectionViewportPosition(0) + heading->sectionSize(0) - 1, 5);
    QTest::mousePress(heading->viewport(), Qt::LeftButton, {}, sectionEdge);
    QTest::mouseMove(heading->viewport(), sectionEdge + QPoint(25, 0));
    QTest::mouseRelease(heading->viewport(), Qt::LeftButton, {}, sectionEdge + QPoint(25, 0));
    // 60 + 25 = 85 is recorded and survives the same shrink and regrow.
    EXPECT_EQ(fixed.memberColumnWidths(), (ColumnWidths{{0, 85}}));
    grid.setColumnCount(1);
    fixed.refresh();
    grid.setColumnCount(3);
    fixed.refresh();
    EXPECT_EQ(fixed.columnWidth(0), 86);
    EXPECT_EQ(fixed.memberColumnWidths(), (ColumnWidths{{0, 85}}));
}

} // namespace
} // namespace vantorel
