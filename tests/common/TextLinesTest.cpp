#include "common/TextLines.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace vantorel {
namespace {

// The rule as it reads: CR LF, LF and CR each end a line; a final break opens none.
QStringList linesAsTheRuleReads(const QString& text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') {
            line += text[i];
            continue;
        }
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        lines << line;
        line.clear();
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// Breaks at every place a word of four characters can put them, and
// characters whose low byte looks like one.
TEST(TextLines, SplitsAtEachBreakWhereverItFalls) {
    const QList<QChar> alphabet = {u'a', u'\r', u'\n', QChar(0x0D0A), QChar(0x0A0D), QChar(0xAC0D), u'가'};
    QRandomGenerator random(3);
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int length = random.bounded(24);
        for (int i = 0; i < length; ++i)
            text += alphabet[random.bounded(int(alphabet.size()))];
        ASSERT_EQ(TextLines::ofText(text).toStringList(), linesAsTheRuleReads(text)) << text.toStdString();
    }
}

TEST(TextLines, AppendedLinesFollowTheText) {
    TextLines lines = TextLines::ofText(QStringLiteral("a\r\nb"));
    lines << QStringLiteral("c");
    EXPECT_EQ(lines.toStringList(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(lines.last(), QStringLiteral("c"));
    // A new text replaces them all.
    lines.assignText(QStringLiteral("d\n"));
    EXPECT_EQ(lines.toStringList(), QStringList{QStringLiteral("d")});
    lines.clear();
    EXPECT_TRUE(lines.isEmpty());
}

} // namespace
} // namespace vantorel
