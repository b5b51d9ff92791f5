/*
 * Drives LogWindow through its named controls as a member would. Today's file from writeDay is
 * shown, narrowed by the level, category and search boxes, copied to the clipboard, extended by
 * lines logged while the window is open, then swapped for yesterday's file. The second test writes
 * a day larger than the window reads and checks that it opens on the last line with the truncation
 * label shown, then feeds a next-day line through LogFeed so the day box moves on. Each test
 * installs the handler before the window opens and removes it at the end.
 */
#include "mainwindow/LogWindow.h"

#include "common/Diagnostics.h"
#include "log/Log.h"
#include "log/LogHandler.h"
#include "log/LogWriter.h"
#include "support/Controls.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace vantorel;
using test::control;

namespace {

// A failed ASSERT here returns from this helper only, so the test itself carries on.
void writeDay(const QString& folder, QDate day, const QByteArray& lines) {
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(LogWriter::fileName(day)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
}

// The program's lines shown: Qt's own may come too while the test runs.
QStringList shownLines(const LogWindow& window) {
    // Empty pieces are dropped, and the filter below keeps only the program's lines, so Qt
    // messages logged during the test cannot change the counts.
    QStringList lines =
        control<QPlainTextEdit>(window, "logView")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return !line.contains(QStringLiteral(" vantorel.")); });
    return lines;
}

} // namespace

// A member narrows the day down by level, category and a text, copies what is
// left, follows the lines that come while the window is open, and reads an
// earlier day.
TEST(LogWindow, FiltersSearchesCopiesAndFollowsTheLog) {
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    const QDate today = QDate::currentDate();
    // Five lines from debug to critical, two of them in the transfer category; their stamps name
    // another date, yet they are shown because the file is today's.
    writeDay(logFolder(folder), today,
             "2026-12-11 09:00:00.000 debug vantorel.scheduler: backlog pass\n"
             "2026-12-11 09:00:01.000 info vantorel.transfer: connected to 127.0.0.1 5000\n"
             "2026-12-11 09:02:03.000 warning vantorel.transfer: B20261211_0902.dat failed 40 bytes\n"
             "2026-12-11 09:02:04.000 info vantorel.ui: box: 서버가 응답하지 않습니다\n"
             "2026-12-11 09:03:00.000 critical vantorel.memberdb: statement failed: gone away\n");
    // Yesterday's single line, read later through the day box.
    writeDay(logFolder(folder), today.addDays(-1),
             "2026-12-10 15:20:00.000 info vantorel.app: vantorel ends\n");
    installLogHandler({});
    LogWindow window(folder);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The level box's first entry lets every level through: all five lines show.
    EXPECT_EQ(shownLines(window).size(), 5);

    // Warnings and worse.
    auto* level = control<QComboBox>(window, "levelBox");
    level->setFocus();
    // Two steps down leave only the warning and the critical line.
    QTest::keyClick(level, Qt::Key_Down);
    QTest::keyClick(level, Qt::Key_Down);
    EXPECT_EQ(shownLines(window).size(), 2);
    // The transfer's only.
    auto* category = control<QComboBox>(window, "categoryBox");
    category->setFocus();
    // Steps until the transfer category is current, so the test does not depend on the box's
    // order; the count bound stops the loop at the last entry.
    while (category->currentText() != QLatin1String("vantorel.transfer") &&
           category->currentIndex() < category->count() - 1)
        QTest::keyClick(category, Qt::Key_Down);
    // Only the transfer warning passes both the level and the category filter.
    ASSERT_EQ(shownLines(window).size(), 1);
    EXPECT_TRUE(shownLines(window)[0].endsWith(QStringLiteral("B20261211_0902.dat failed 40 bytes")));
    // Back to every level; a search narrows the transfer's lines.
    level->setFocus();
    // Home goes back to the first level entry, so both transfer lines show.
    QTest::keyClick(level, Qt::Key_Home);
    EXPECT_EQ(shownLines(window).size(), 2);
    auto* search = control<QLineEdit>(window, "searchEdit");
    QTest::mouseClick(search, Qt::LeftButton);
    // Typed in capitals yet matching "connected": the search ignores case.
    QTest::keyClicks(search, QStringLiteral("CONNECTED"));
    // Applied once the member pauses, not at each key.
    EXPECT_EQ(shownLines(window).size(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return shownLines(window).size() == 1; }));

    // Copy: the selection, or everything shown when nothing is selected.
    QApplication::clipboard()->clear();
    // Nothing is selected, so the copy takes every shown line, with no newline after the last.
    QTest::mouseClick(control<QPushButton>(window, "copyButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("2026-12-11 09:00:01.000 info vantorel.transfer: connected to 127.0.0.1 5000"));
    search->selectAll();
    // Clearing the search is delayed the same way, hence the wait.
    QTest::keyClick(search, Qt::Key_Backspace);
    ASSERT_TRUE(test::waitUntil([&] { return shownLines(window).size() == 2; }));
    auto* view = control<QPlainTextEdit>(window, "logView");
    view->setFocus();
    // Ctrl+Home, Shift+Down, Shift+End select from the start of the first shown line to the end of
    // the second.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    QTest::mouseClick(control<QPushButton>(window, "copyButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral(
                  "2026-12-11 09:00:01.000 info vantorel.transfer: connected to 127.0.0.1 5000\n"
                  "2026-12-11 09:02:03.000 warning vantorel.transfer: B20261211_0902.dat failed 40 bytes"));

    // New lines follow, through the same filter.
    qCInfo(lcTransfer) << "a line while the window is open";
    // The category filter drops the alerts line, so the count goes from 2 to 3 through the
    // transfer line only.
    qCInfo(lcAlerts) << "a line of another category";
    ASSERT_TRUE(test::waitUntil([&] { return shownLines(window).size() == 3; }));
    EXPECT_TRUE(shownLines(window).last().endsWith(
        QStringLiteral("vantorel.transfer: a line while the window is open")));

    // An earlier day.
    auto* day = control<QComboBox>(window, "dayBox");
    day->setFocus();
    // One step down in the day box is yesterday, so the days are listed newest first.
    QTest::keyClick(day, Qt::Key_Down);
    EXPECT_EQ(day->currentText(), today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
    level->setFocus();
    QTest::keyClick(level, Qt::Key_Home);
    category->setFocus();
    QTest::keyClick(category, Qt::Key_Home);
    // With level and category back on their first entries, yesterday's one line is all there is.
    EXPECT_EQ(shownLines(window),
              QStringList{QStringLiteral("2026-12-10 15:20:00.000 info vantorel.app: vantorel ends")});
    // Removed so the handler does not outlive the window and reach later tests.
    removeLogHandler();
}

// A day larger than the window reads opens at the start of its last line, says
// its beginning is left out, and after midnight the window follows the new day.
TEST(LogWindow, OpensAtTheLastLineAndFollowsIntoTheNextDay) {
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    const QDate today = QDate::currentDate();
    const QString stamp = today.toString(QStringLiteral("yyyy-MM-dd"));
    // 9 MB in two files: an earlier part and the day's file.
    const QByteArray line = (stamp + QStringLiteral(" 09:00:00.000 info vantorel.transfer: ")).toUtf8() +
                            QByteArray(260, 'x') + '\n';
    // Each line is 10 + 38 + 260 + 1 = 309 bytes, so 18000 lines give 5,562,000 bytes, written
    // once as the earlier part and again at the head of the day's file.
    QByteArray part;
    for (int i = 0; i < 18000; ++i)
        part += line;
    const QString logs = logFolder(folder);
    QDir().mkpath(logs);
    // The ".1" name marks an earlier part of the same day.
    QFile earlier(QDir(logs).filePath(QStringLiteral("vantorel-%1.1.log").arg(stamp)));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write(part);
    earlier.close();
    // More than 2000 characters, far wider than the 600 px window, so a horizontal scroll to the
    // line's end would show.
    const QByteArray last =
        (stamp + QStringLiteral(" 15:30:00.000 info vantorel.app: the last line ")).toUtf8() +
        QByteArray(2000, 'y');
    writeDay(logs, today, part + last + '\n');

    installLogHandler({});
    LogWindow window(folder);
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* view = control<QPlainTextEdit>(window, "logView");
    // The label says the day's beginning is left out, yet the first block still starts with the
    // date, so reading starts on a line boundary.
    EXPECT_TRUE(control<QLabel>(window, "truncatedLabel")->isVisible());
    EXPECT_TRUE(view->document()->firstBlock().text().startsWith(stamp));
    // The cursor stands at position 0 of the last line with the horizontal bar at 0: the view
    // opens at the start of that line, not at its end.
    EXPECT_EQ(view->textCursor().block().text(), QString::fromUtf8(last));
    EXPECT_EQ(view->textCursor().positionInBlock(), 0);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);

    // Midnight: the next day's first line.
    const QDate tomorrow = today.addDays(1);
    const QString next = tomorrow.toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(" 00:00:01.000 info vantorel.scheduler: a new day");
    // Emitted on the LogFeed singleton instead of logged, so the line carries tomorrow's date
    // without any clock; the window switches the day box to that date, with today as its second
    // item.
    emit LogFeed::instance()->lineAdded(next);
    auto* day = control<QComboBox>(window, "dayBox");
    EXPECT_EQ(day->currentData().toDate(), tomorrow);
    EXPECT_EQ(day->itemData(1).toDate(), today);
    EXPECT_EQ(shownLines(window), QStringList{next});
    // The new day holds a single short line, so the truncation label hides.
    EXPECT_FALSE(control<QLabel>(window, "truncatedLabel")->isVisible());
    removeLogHandler();
}
