/*
 * Checks how the transfer window reports file names from the server that start with "../". Each
 * test builds a TransferWindow on a context with a settable clock, a temporary program folder and
 * a config that points at a ScriptedServer on the loopback address. It waits for the window to
 * connect, then has the server send such frames in bursts. The first test records notices through
 * RecordingMessages and checks the counted text and how many notices opened. The second test uses
 * the real MessageBoxes and inspects the visible QMessageBox widgets themselves.
 */
#include "common/MessageBoxes.h"
#include "snapshots/TransferWindow.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/ScriptedServer.h"
#include "support/SettableClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel {
namespace {

using test::waitUntil;

// The title of the notice these failures raise: notices are looked up by it, and each opened entry
// starts with it followed by ": ".
const QString kReceiving = QStringLiteral("Error receiving file");

// A server that answers with refused names, as fast as the scheduler asks.
void sendRefused(test::ScriptedServer& server, int count) {
    // All frames go out in one send, so the window meets them back to back. For example, a count
    // of 3 gives the names ../escape0.dat, ../escape1.dat and ../escape2.dat, each with the body
    // "x".
    QByteArray frames;
    for (int i = 0; i < count; ++i)
        frames += test::fileFrame(test::nameBytes("../escape" + QByteArray::number(i) + ".dat"), "x");
    server.send(frames);
}

TEST(TransferWindowNotices, RefusedRepliesShowOneNoticeThatCountsThemUntilTheMemberClosesIt) {
    QTemporaryDir dir;
    test::ScriptedServer server;
    test::RecordingMessages messages;
    test::SettableClock clock;
    AppContext context{messages, clock, ProgramFolder(dir.path()),
                       Config{{}, QStringLiteral("127.0.0.1"), server.port()}};
    TransferWindow transfer(context);
    ASSERT_TRUE(waitUntil([&] { return server.hasClient(); }));

    sendRefused(server, 25);
    // The wait ends only when the notice text reads "(25 times", so every one of the 25 frames has
    // been counted before the checks below.
    ASSERT_TRUE(waitUntil([&] {
        return messages.notices.value(kReceiving).contains(QLatin1String("(25 times"));
    })) << messages.notices.value(kReceiving).toStdString();
    // A single opened notice for 25 failures shows that later failures rewrite the open notice
    // instead of opening new ones, and the empty shown list means no failure went that other way.
    EXPECT_EQ(messages.opened.size(), 1);
    EXPECT_TRUE(messages.opened.front().startsWith(kReceiving + QStringLiteral(": ")))
        << messages.opened.front().toStdString();
    EXPECT_TRUE(messages.shown.isEmpty());

    // Closed: the next refusal opens a new notice, which counts from one.
    messages.closeNotice(kReceiving);
    // After the close, three more refusals must read "(3 times" and not "(28 times", so the count
    // started again from one, and opened grows to 2.
    sendRefused(server, 3);
    ASSERT_TRUE(waitUntil([&] {
        return messages.notices.value(kReceiving).contains(QLatin1String("(3 times"));
    })) << messages.notices.value(kReceiving).toStdString();
    EXPECT_EQ(messages.opened.size(), 2);
}

// The program's own boxes: a notice does not block, so a second failure never
// opens a box inside the first one's event loop, and its text follows the count.
TEST(TransferWindowNotices, TheRealNoticeIsOneBoxThatDoesNotBlockAndCountsInPlace) {
    QTemporaryDir dir;
    test::ScriptedServer server;
    MessageBoxes messages;
    test::SettableClock clock;
    AppContext context{messages, clock, ProgramFolder(dir.path()),
                       Config{{}, QStringLiteral("127.0.0.1"), server.port()}};
    TransferWindow transfer(context);
    ASSERT_TRUE(waitUntil([&] { return server.hasClient(); }));
    // Only visible top-level QMessageBox widgets count, so a box that was closed or hidden drops
    // out of the list.
    const auto boxes = [] {
        QList<QMessageBox*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                found << box;
        return found;
    };

    sendRefused(server, 10);
    ASSERT_TRUE(waitUntil(
        [&] { return boxes().size() == 1 && boxes().front()->text().contains(QLatin1String("(10 times")); }));
    QMessageBox* box = boxes().front();
    // A non-modal box, with no active modal widget, runs no nested event loop, so later failures
    // update it while it stays open.
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Plain text format, so the notice's text is never interpreted as rich text.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);

    // The test clicks OK and waits until no box is visible. One refusal then gives a fresh box
    // without "times since", so a lone failure carries no count. The last click closes that box
    // before the test ends.
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return boxes().isEmpty(); }));
    sendRefused(server, 1);
    ASSERT_TRUE(waitUntil([&] { return boxes().size() == 1; }));
    EXPECT_FALSE(boxes().front()->text().contains(QLatin1String("times since")));
    QTest::mouseClick(boxes().front()->button(QMessageBox::Ok), Qt::LeftButton);
}

} // namespace
} // namespace vantorel
