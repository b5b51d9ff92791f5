/*
 * Drives a NoticeGate whose callback collects every posted text into a log. post returns a Notice
 * that opens only for the first text of a kind that has no notice showing. Repeats of that kind
 * update the open notice's text with the latest details and a count until closed() is called with
 * the kind. Different kinds hold their notices independently.
 */
#include "common/NoticeGate.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vantorel {
namespace {

TEST(NoticeGate, OneNoticePerKindCountsItsRepeatsAndTheNextOpensOnlyAfterItClosed) {
    QStringList log;
    NoticeGate gate([&log](const QString& text) { log << text; });
    const QString refused = QStringLiteral("Error receiving file: refused name \"a<b>.dat\"");
    const QString full = QStringLiteral("Error receiving file: No space left on device");
    const QString folder = QStringLiteral("Failed to create directory: /x/Data/");

    NoticeGate::Notice first = gate.post(refused);
    EXPECT_TRUE(first.opens);
    EXPECT_EQ(first.text, refused);
    EXPECT_EQ(first.kind, QStringLiteral("Error receiving file"));

    // The same kind with other details: counted in the open notice, the latest shown.
    NoticeGate::Notice repeat;
    // There are 40 repeats alternating the two texts. The last has i = 39, which is odd, so the
    // shown text is the disk-full one, counted 41 together with the first post.
    for (int i = 0; i < 40; ++i)
        repeat = gate.post(i % 2 ? full : refused);
    EXPECT_FALSE(repeat.opens);
    EXPECT_EQ(repeat.kind, first.kind);
    EXPECT_EQ(repeat.text, full + QStringLiteral("\n\n(41 times since this notice opened)"));

    // Another kind has a notice of its own.
    NoticeGate::Notice other = gate.post(folder);
    EXPECT_TRUE(other.opens);
    EXPECT_EQ(other.kind, QStringLiteral("Failed to create directory"));
    EXPECT_FALSE(gate.post(folder).opens);

    gate.closed(first.kind);
    EXPECT_FALSE(gate.isOpen(first.kind));
    EXPECT_TRUE(gate.isOpen(other.kind));
    NoticeGate::Notice again = gate.post(refused);
    EXPECT_TRUE(again.opens);
    EXPECT_EQ(again.text, refused);
    EXPECT_FALSE(gate.post(folder).opens);

    // Every failure is in the log, in order, whatever was shown.
    ASSERT_EQ(log.size(), 1 + 40 + 2 + 1 + 1);
    EXPECT_EQ(log.front(), refused);
    EXPECT_EQ(log[40], full);
    EXPECT_EQ(log[41], folder);
    EXPECT_EQ(log.back(), folder);
}

TEST(NoticeGate, TheKindIsTheTextBeforeItsDetails) {
    const std::pair<const char*, const char*> cases[] = {
        {"Error receiving file: Read timed out.", "Error receiving file"},
        {"Connection to the data server lost: reset: by peer", "Connection to the data server lost"},
        {"Error sending file request: x", "Error sending file request"},
        {"no details", "no details"},
    };
    // kindOf keeps the text before the first colon, so later colons stay in the details, and a
    // text without a colon is its own kind.
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(NoticeGate::kindOf(QString::fromUtf8(text)), QString::fromUtf8(kind)) << text;
}

} // namespace
} // namespace vantorel
