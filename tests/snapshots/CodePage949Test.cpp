#include "snapshots/CodePage949.h"

#include <QFile>

#include <array>

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// tests/snapshots/cp949-icu72.txt: the character of every lead and trail pair
// as ICU decodes "windows-949", written down once from Debian's ICU.
std::array<std::array<char16_t, 256>, 256> pairsAsIcuDecodesThem() {
    std::array<std::array<char16_t, 256>, 256> pairs{};
    QFile file(QStringLiteral(VANTOREL_SOURCE_DIR "/tests/snapshots/cp949-icu72.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return pairs;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        const int lead = fields[0].toInt(nullptr, 16);
        for (int trail = 0x40; trail <= 0xFE && trail - 0x40 + 1 < fields.size(); ++trail)
            pairs[lead][trail] = char16_t(fields[trail - 0x40 + 1].toUShort(nullptr, 16));
    }
    return pairs;
}

// The text a byte alone stands for, when it is not a lead byte.
QString single(unsigned char byte) {
    if (byte < 0x80)
        return QString(QChar(char16_t(byte)));
    return QString(QChar(byte == 0x80 ? char16_t(0x0080) : char16_t(0xF8F7)));
}

} // namespace

// Every two bytes, decoded alone, give the same text on Linux (ICU) and on
// Windows (its own code page): the pair's character, or the substitute and the
// second byte read again, as the table and the rule say.
TEST(CodePage949, EveryPairOfBytesDecodesAsIcuDecodesIt) {
    const auto pairs = pairsAsIcuDecodesThem();
    ASSERT_EQ(pairs[0xB0][0xA1], u'가');
    const QString substitute(QChar(0xFFFD));
    int differing = 0;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const bool lead = first >= 0x81 && first <= 0xFE;
            const bool trails = second >= 0x40 && second <= 0xFE && second != 0x7F;
            QString expected;
            if (!lead)
                expected = single(first) + (second >= 0x81 && second <= 0xFE ? substitute : single(second));
            else if (trails)
                expected = QString(QChar(pairs[first][second]));
            else
                expected = substitute + single(second);
            const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
            const QString decoded = decodeCodePage949(QByteArrayView(bytes, 2));
            if (decoded != expected && ++differing <= 10)
                ADD_FAILURE() << std::hex << first << " " << second << ": " << decoded.toUcs4().value(0)
                              << " where ICU gives " << expected.toUcs4().value(0);
        }
    }
    EXPECT_EQ(differing, 0);
}
