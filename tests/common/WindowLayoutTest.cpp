/*
 * Tests that WindowLayout writes window places, sizes, grid column widths and single-stock windows
 * to a JSON file and reads them back unchanged. They also check how it treats damaged or partly
 * bad files, and what the free functions isOnScreens and broughtOnScreen decide for lists of
 * screen rectangles. The fixture owns a temporary folder, and each test uses one layout file
 * inside it. put() lets a test place any bytes there before a read, and content() reads the bytes
 * back so a test can show that a refused write left the file as it was.
 */
#include "common/WindowLayout.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace vantorel {
namespace {

class WindowLayoutTest : public ::testing::Test {
protected:
    // Each test gets its own QTemporaryDir, so this path never holds a file from another test.
    QString path() const { return QDir(m_dir.path()).filePath(QStringLiteral("layout.json")); }
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed open records a
    // failure but the test goes on to read whatever is there.
    void put(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives an empty array, so a missing file and an empty one
    // compare equal here.
    QByteArray content() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(WindowLayoutTest, PlacesAndStockWindowsComeBackAsWritten) {
    // A file that does not exist yet is not damage: it reads as an empty layout with no places and
    // no stock windows.
    WindowLayout missing = WindowLayout::read(path());
    EXPECT_FALSE(missing.isDamaged());
    EXPECT_FALSE(missing.place(QStringLiteral("main")));
    EXPECT_TRUE(missing.stockWindows().isEmpty());

    WindowLayout layout;
    // A negative x comes back as written, since a window on a screen left of the primary one has
    // one.
    layout.setPlace(QStringLiteral("main"), QRect(-1900, 20, 711, 789));
    layout.setPlace(QStringLiteral("watchList"), QRect(400, 300, 320, 200));
    // Each entry is a frame, a stock code and a flag, and that flag is the one the file stores as
    // "chart".
    layout.setStockWindows({{QRect(10, 20, 311, 441), QStringLiteral("005930"), true},
                            {QRect(30, 40, 311, 441), QStringLiteral("000660"), false}});
    ASSERT_TRUE(layout.write(path()));
    const WindowLayout back = WindowLayout::read(path());
    EXPECT_FALSE(back.isDamaged());
    EXPECT_EQ(back.place(QStringLiteral("main")), QRect(-1900, 20, 711, 789));
    EXPECT_EQ(back.place(QStringLiteral("watchList")), QRect(400, 300, 320, 200));
    // A window name never set reads as nothing, not as an empty rectangle.
    EXPECT_FALSE(back.place(QStringLiteral("topTen")));
    EXPECT_EQ(back.stockWindows(), layout.stockWindows());
    // Written again, a place changes and the others stay.
    WindowLayout again = back;
    again.setPlace(QStringLiteral("main"), QRect(5, 6, 711, 789));
    ASSERT_TRUE(again.write(path()));
    EXPECT_EQ(WindowLayout::read(path()).place(QStringLiteral("main")), QRect(5, 6, 711, 789));
    EXPECT_EQ(WindowLayout::read(path()).place(QStringLiteral("watchList")), QRect(400, 300, 320, 200));
}

// A file that is not a layout reads as no places and is never written over; a
// layout with some bad entries keeps its good ones.
TEST_F(WindowLayoutTest, DamageLeavesTheFileAloneAndTheWindowsWhereTheyOpen) {
    // Cases are an empty file, JSON cut off mid-object, a top-level array, a top-level string and
    // bytes that are not text; each must read as damaged.
    const QByteArray damaged[] = {"", "{\"windows\":", "[1,2,3]", "\"text\"", "\xff\xfe\x00garbage"};
    WindowLayout layout;
    layout.setPlace(QStringLiteral("main"), QRect(1, 2, 3, 4));
    for (const QByteArray& bytes : damaged) {
        put(bytes);
        const WindowLayout read = WindowLayout::read(path());
        // Streaming the bytes into the message names which case failed.
        EXPECT_TRUE(read.isDamaged()) << bytes.toStdString();
        EXPECT_FALSE(read.place(QStringLiteral("main"))) << bytes.toStdString();
        WindowLayout changed = read;
        changed.setPlace(QStringLiteral("main"), QRect(1, 2, 3, 4));
        // A layout read as damaged refuses to write even after a change, and the next line checks
        // that the file still holds exactly its old bytes.
        EXPECT_FALSE(changed.write(path())) << bytes.toStdString();
        EXPECT_EQ(content(), bytes);
    }

    // Each rejected window has a different fault. In "topTen" x is text, in "watchList" the width
    // is 0, "other" is an array, "huge" has x beyond int range and "below" has a huge negative
    // height. Of the stock windows, the second has no code, the third is not an object and the
    // fourth has a fractional x, so only the first survives.
    put(R"({"windows":{"main":{"x":10,"y":20,"width":711,"height":789},"topTen":{"x":"far","y":0,"width":5,"height":5},
"watchList":{"x":1,"y":2,"width":0,"height":9},"other":[1],"huge":{"x":1e12,"y":0,"width":1,"height":1},
"below":{"x":0,"y":0,"width":1,"height":-1e300}},
"stockWindows":[{"x":1,"y":2,"width":311,"height":441,"code":"005930","chart":true},{"x":1,"y":2,"width":311,"height":441},
"not an object",{"x":1.5,"y":2,"width":311,"height":441,"code":"000660"}]})");
    const WindowLayout partly = WindowLayout::read(path());
    // Bad entries are dropped one by one; they do not mark the whole file damaged.
    EXPECT_FALSE(partly.isDamaged());
    EXPECT_EQ(partly.place(QStringLiteral("main")), QRect(10, 20, 711, 789));
    for (const char* key : {"topTen", "watchList", "other", "huge", "below"})
        EXPECT_FALSE(partly.place(QLatin1String(key))) << key;
    EXPECT_EQ(partly.stockWindows(),
              (QList<StockWindowPlace>{{QRect(1, 2, 311, 441), QStringLiteral("005930"), true}}));
}

// The widths a member gave the grids' columns, with their windows; widths no
// column can have, and entries that are not widths, are left out.
TEST_F(WindowLayoutTest, ColumnWidthsComeBackWithTheirWindows) {
    WindowLayout layout;
    layout.setPlace(QStringLiteral("main"), QRect(1, 2, 711, 789));
    // Widths are kept per window, then per grid name, then per column index.
    layout.setColumns(QStringLiteral("main"), {{QStringLiteral("resultGrid"), {{1, 120}, {4, 60}}},
                                               {QStringLiteral("buyGrid"), {{0, 80}}}});
    // The fourth field of a stock window holds its own grids' column widths.
    layout.setStockWindows({{QRect(10, 20, 311, 441),
                             QStringLiteral("005930"),
                             true,
                             {{QStringLiteral("minuteGrid"), {{0, 90}}}}}});
    ASSERT_TRUE(layout.write(path()));
    const WindowLayout back = WindowLayout::read(path());
    EXPECT_EQ(back.columns(QStringLiteral("main")), layout.columns(QStringLiteral("main")));
    EXPECT_EQ(back.place(QStringLiteral("main")), QRect(1, 2, 711, 789));
    EXPECT_EQ(back.stockWindows(), layout.stockWindows());
    EXPECT_TRUE(back.columns(QStringLiteral("topTen")).isEmpty());

    // In "resultGrid" only "1":120 survives. A negative width, 1e9, 7, a non-number key, "-1", a
    // fractional width, a text width and index 99999 are all dropped. "sellGrid" is an array, so
    // the whole grid goes. In "buyGrid" 2000 is kept and 2001 dropped, which puts the largest
    // accepted width at 2000.
    put(R"({"windows":{"main":{"x":1,"y":2,"width":711,"height":789,"columns":{
"resultGrid":{"1":120,"2":-5,"3":1e9,"4":7,"x":50,"-1":50,"5":60.5,"6":"wide","99999":50},
"sellGrid":[1,2],"buyGrid":{"0":2000,"1":2001}}}}})");
    const WindowLayout partly = WindowLayout::read(path());
    EXPECT_FALSE(partly.isDamaged());
    EXPECT_EQ(partly.place(QStringLiteral("main")), QRect(1, 2, 711, 789));
    EXPECT_EQ(partly.columns(QStringLiteral("main")),
              (GridColumnWidths{{QStringLiteral("resultGrid"), {{1, 120}}},
                                {QStringLiteral("buyGrid"), {{0, 2000}}}}));
}

#ifdef Q_OS_UNIX
// A named pipe in the layout's place is never opened (that would wait for a
// writer as the main window opens) and never replaced.
TEST_F(WindowLayoutTest, ANamedPipeIsDamageNotAWait) {
    // mkfifo makes a named pipe readable and writable only by its owner; opening it to read would
    // block until some process opened it to write.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    const WindowLayout read = WindowLayout::read(path());
    EXPECT_TRUE(read.isDamaged());
    EXPECT_FALSE(read.write(path()));
    // The path is still not a regular file, so the refused write did not replace the pipe.
    EXPECT_FALSE(QFileInfo(path()).isFile());
}
#endif

// A file listing thousands of single-stock windows opens only the first few,
// in the file's order, instead of a window for each at sign-in.
TEST_F(WindowLayoutTest, ThousandsOfStockWindowsOpenOnlyTheFirstFew) {
    QByteArray windows;
    // This builds 5000 entries with x cycling through 0..999 and codes 100000 upward, so a code
    // shows where an entry sat in the file; the first entry gets no leading comma.
    for (int i = 0; i < 5000; ++i)
        windows += QStringLiteral(R"(%1{"x":%2,"y":10,"width":311,"height":441,"code":"%3"})")
                       .arg(i ? QStringLiteral(",") : QString())
                       .arg(i % 1000)
                       .arg(100000 + i)
                       .toUtf8();
    put("{\"windows\":{},\"stockWindows\":[" + windows + "]}");
    const WindowLayout read = WindowLayout::read(path());
    EXPECT_FALSE(read.isDamaged());
    // Exactly kMostStockWindows entries are kept, and the last one's code is 100000 +
    // kMostStockWindows - 1, so they are the first entries in file order.
    ASSERT_EQ(read.stockWindows().size(), kMostStockWindows);
    EXPECT_LE(kMostStockWindows, 100);
    EXPECT_EQ(read.stockWindows().front().code, QStringLiteral("100000"));
    EXPECT_EQ(read.stockWindows().back().code, QString::number(100000 + kMostStockWindows - 1));
}

// A frame counts when enough of its top edge lies on some screen. At x 1880 with width 311 only 40
// pixels of the top are on the first screen (1880..1920) and it fails; at x 1840 80 pixels are and
// it passes. A frame at y -400 fails although its bottom 41 pixels show, because its top edge is
// on no screen.
TEST(WindowPlaces, AWindowCountsAsOnScreenWhenItsTopEdgeCanBeGrabbed) {
    // The second screen spans x -1280..0, to the left of the first.
    const QList<QRect> twoScreens = {QRect(0, 0, 1920, 1050), QRect(-1280, 0, 1280, 1000)};
    struct Case {
        const char* what;
        QRect frame;
        bool on;
    };
    const Case cases[] = {
        {"inside the first", QRect(100, 100, 711, 789), true},
        {"on the second, left of the first", QRect(-1200, 50, 311, 441), true},
        {"across both", QRect(-100, 0, 311, 441), true},
        {"hanging off the bottom", QRect(100, 1000, 311, 441), true},
        {"only its left corner on the right edge", QRect(1880, 10, 311, 441), false},
        {"enough of its top on the right edge", QRect(1840, 10, 311, 441), true},
        {"above every screen, its bottom showing", QRect(100, -400, 311, 441), false},
        {"below every screen", QRect(100, 1100, 311, 441), false},
        {"where a third screen was", QRect(2500, 100, 311, 441), false},
        {"left of the second", QRect(-2000, 100, 311, 441), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isOnScreens(c.frame, twoScreens), c.on) << c.what;
    // With no screens, nothing counts as on screen.
    EXPECT_FALSE(isOnScreens(QRect(0, 0, 100, 100), {}));
}

// The sizes a member gave the windows come back with their places; a file
// written before sizes were kept reads as places alone, and a size no window
// can have is left out while its place counts.
TEST_F(WindowLayoutTest, SizesComeBackAndOlderFilesWithoutThemStillRead) {
    WindowLayout layout;
    layout.setPlace(QStringLiteral("main"), QRect(10, 20, 1200, 900));
    // The size is stored apart from the place and is not derived from it: here the place is
    // 1200x900 and the size is 1192x870.
    layout.setSize(QStringLiteral("main"), QSize(1192, 870));
    layout.setPlace(QStringLiteral("topTen"), QRect(5, 6, 892, 414));
    // A stock window's fifth field is its size, and the second entry has none.
    layout.setStockWindows({{QRect(1, 2, 807, 471), QStringLiteral("005930"), true, {}, QSize(799, 441)},
                            {QRect(3, 4, 319, 471), QStringLiteral("000660"), false}});
    ASSERT_TRUE(layout.write(path()));
    const WindowLayout back = WindowLayout::read(path());
    EXPECT_EQ(back.size(QStringLiteral("main")), QSize(1192, 870));
    EXPECT_EQ(back.place(QStringLiteral("main")), QRect(10, 20, 1200, 900));
    // A window given a place but no size reads back with no size.
    EXPECT_FALSE(back.size(QStringLiteral("topTen")));
    EXPECT_EQ(back.stockWindows(), layout.stockWindows());

    // Here "main" has no size at all, as files without sizes are written. The sizes are bad in the
    // others: "topTen" has width 0, "watchList" has a text width, "stockDays" has 1e12 and
    // "replay" has an array. Each size is dropped while its place is kept.
    put(R"({"windows":{"main":{"x":10,"y":20,"width":711,"height":789},
"topTen":{"x":1,"y":2,"width":884,"height":384,"size":{"width":0,"height":384}},
"watchList":{"x":1,"y":2,"width":560,"height":700,"size":{"width":"wide","height":700}},
"stockDays":{"x":1,"y":2,"width":900,"height":620,"size":{"width":1e12,"height":620}},
"replay":{"x":1,"y":2,"width":900,"height":620,"size":[900,620]}},
"stockWindows":[{"x":1,"y":2,"width":311,"height":441,"code":"005930","chart":false}]})");
    const WindowLayout older = WindowLayout::read(path());
    EXPECT_FALSE(older.isDamaged());
    EXPECT_EQ(older.place(QStringLiteral("main")), QRect(10, 20, 711, 789));
    for (const char* key : {"main", "topTen", "watchList", "stockDays", "replay"}) {
        EXPECT_FALSE(older.size(QLatin1String(key))) << key;
        EXPECT_TRUE(older.place(QLatin1String(key))) << key;
    }
    ASSERT_EQ(older.stockWindows().size(), 1);
    // A stock window without a size reads back with an invalid QSize rather than a zero one.
    EXPECT_FALSE(older.stockWindows()[0].size.isValid());
}

// A window that no longer fits where it was left is moved onto the screen that
// shows most of it, and made smaller where that screen is smaller.
TEST_F(WindowLayoutTest, AWindowIsBroughtBackWhollyOnItsScreen) {
    // The second screen spans x 1366..3286 and y -200..840, and the first is 1366x728 at the
    // origin.
    const QList<QRect> twoScreens{QRect(0, 0, 1366, 728), QRect(1366, -200, 1920, 1040)};
    const struct Case {
        const char* what;
        QRect frame;
        QRect shown;
    } cases[] = {
        {"wholly on the first", QRect(10, 20, 711, 789 - 100), QRect(10, 20, 711, 689)},
        {"past the first's bottom", QRect(10, 100, 711, 789), QRect(10, 0, 711, 728)},
        {"past the first's right, mostly on it", QRect(1200, 10, 300, 300), QRect(1066, 10, 300, 300)},
        {"mostly on the second", QRect(1300, 0, 900, 400), QRect(1366, 0, 900, 400)},
        {"past the second's right", QRect(3000, 0, 900, 400), QRect(3286 - 900, 0, 900, 400)},
        {"above the second's top", QRect(2000, -300, 500, 500), QRect(2000, -200, 500, 500)},
        {"larger than the first", QRect(-5, -5, 2000, 2000), QRect(0, 0, 1366, 728)},
        {"off both", QRect(-3000, -3000, 300, 300), QRect(0, 0, 300, 300)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(broughtOnScreen(c.frame, twoScreens), c.shown) << c.what;
    // With no screens the frame comes back unchanged.
    EXPECT_EQ(broughtOnScreen(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10));
}

} // namespace
} // namespace vantorel
