#include "snapshots/SnapshotFiles.h"
#include "Envelope.h"
#include "snapshots/Base64.h"
#include "snapshots/CodePage949.h"
#include "snapshots/Utf8.h"
#include "support/QtPrinters.h"
#include "support/Vectors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace vantorel {
namespace {

using dataserver::encodeEnvelope;

class SnapshotFiles : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(SnapshotFiles, NamesFollowTheSlotMinute) {
    const QDateTime t(QDate(2024, 11, 27), QTime(9, 24, 59, 999));
    EXPECT_EQ(slotStem(t), QStringLiteral("20241127_0924"));
    EXPECT_EQ(buyFileName(slotStem(t)), QStringLiteral("B20241127_0924.dat"));
    EXPECT_EQ(sellFileName(slotStem(QDateTime(QDate(2025, 3, 5), QTime(15, 20)))),
              QStringLiteral("S20250305_1520.dat"));
    EXPECT_EQ(buyFileName(slotStem(t)).size(), 18);
}

TEST_F(SnapshotFiles, LoadsEveryEnvelopeShapeToTheSameLines) {
    const QByteArray payload = "Time,Stock Code,Stock Name,Occurrences\r\n"
                               "093015,005930,삼성전자,12\r\n"
                               "101500,000660,에스케이하이닉스,3\n"
                               "111111,035420,네이버,0\r"
                               "121212,051910,엘지화학,7";
    const QStringList expected{
        QStringLiteral("Time,Stock Code,Stock Name,Occurrences"), QStringLiteral("093015,005930,삼성전자,12"),
        QStringLiteral("101500,000660,에스케이하이닉스,3"), QStringLiteral("111111,035420,네이버,0"),
        QStringLiteral("121212,051910,엘지화학,7")};
    const QByteArray oneLine = payload.toBase64();
    const QByteArray shapes[] = {encodeEnvelope(payload), oneLine, oneLine + "\r\n",
                                 QByteArray(oneLine).replace('=', "")};
    for (const QByteArray& envelope : shapes) {
        TextLines memo{QStringLiteral("old")};
        EXPECT_TRUE(decodeSnapshot(write(QStringLiteral("B20250305_0910.dat"), envelope), memo));
        EXPECT_EQ(memo.toStringList(), expected) << envelope.left(40).toStdString();
    }
    EXPECT_TRUE(encodeEnvelope(payload).contains("\r\n"));
}

TEST_F(SnapshotFiles, DecodesCodePage949AndKeepsAByteOrderMark) {
    struct Case {
        const char* what;
        QByteArray payload;
        QStringList lines;
    };
    const Case cases[] = {
        // "삼성" in CP949 (B B C F BC BA), and a UHC-extension syllable "갂" (81 41).
        {"CP949",
         "h\r\n1,005930,\xBB\xEF\xBC\xBA\x81\x41,3\r\n",
         {QStringLiteral("h"), QStringLiteral("1,005930,삼성갂,3")}},
        {"BOM", "\xEF\xBB\xBFTime,Code\r\nx", {QStringLiteral("\uFEFFTime,Code"), QStringLiteral("x")}},
        {"empty", "", {}},
        {"only a break", "\r\n", {QString()}},
    };
    for (const Case& c : cases) {
        TextLines memo{QStringLiteral("old")};
        EXPECT_TRUE(decodeSnapshot(write(QStringLiteral("f.dat"), encodeEnvelope(c.payload)), memo))
            << c.what;
        EXPECT_EQ(memo.toStringList(), c.lines) << c.what;
    }
}

TEST_F(SnapshotFiles, AFailedLoadKeepsTheBufferAndAppendsOneLine) {
    TextLines memo{QStringLiteral("kept")};
    const QString missing = QDir(m_dir.path()).filePath(QStringLiteral("none.dat"));
    EXPECT_FALSE(decodeSnapshot(missing, memo));
    ASSERT_EQ(memo.size(), 2);
    EXPECT_EQ(memo[0], QStringLiteral("kept"));
    EXPECT_TRUE(memo[1].startsWith(QStringLiteral("파일 로드 중 오류 발생: ")))
        << memo[1].toString().toStdString();
    EXPECT_TRUE(memo[1].contains(missing));

    // An envelope that is not even UTF-8, after a snapshot's lines: they stay.
    ASSERT_TRUE(
        decodeSnapshot(write(QStringLiteral("good.dat"), encodeEnvelope("h\r\n1,005930,삼성,3")), memo));
    EXPECT_FALSE(decodeSnapshot(write(QStringLiteral("bad.dat"), "QUJD\xFF\xFE"), memo));
    ASSERT_EQ(memo.size(), 3);
    EXPECT_EQ(memo[1], QStringLiteral("1,005930,삼성,3"));
    EXPECT_TRUE(memo[2].startsWith(QStringLiteral("파일 로드 중 오류 발생: ")));
    EXPECT_TRUE(memo[2].contains(QStringLiteral("bad.dat")));
}

// The Unicode standard's well-formedness table: overlong forms, surrogates and
// truncated sequences are not UTF-8, so the payload is read as code page 949.
TEST(SnapshotText, StrictUtf8DecidesWhenCodePage949IsUsed) {
    int checked = 0;
    for (const QList<QByteArray>& cols : test::vectorRows("utf8_cases.tsv")) {
        if (cols.size() < 3)
            continue;
        const QByteArray bytes = QByteArray::fromHex(cols[0]);
        const QString text = decodeSnapshotText(bytes);
        QString expected;
        if (cols[1] == "valid") {
            for (const QByteArray& cp : cols[2].split(' ')) {
                const auto units = QChar::fromUcs4(char32_t(cp.mid(2).toUInt(nullptr, 16)));
                expected += QStringView(units);
            }
        } else {
            expected = decodeCodePage949(bytes);
        }
        EXPECT_EQ(text, expected) << cols[0].toStdString() << " " << cols[1].toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

// Whole snapshot-like texts, longer than the table's: runs of ASCII and of
// Hangul, other lengths of sequence, line breaks, each now and then with one
// byte spoiled or cut off. Strict UTF-8 is read as Qt's own decoder reads it.
// Our strict decoder and check against Qt's strict decoder on the bytes; true
// when Qt finds them well-formed.
bool decodesAsQtDoes(const QByteArray& bytes) {
    QStringDecoder qt(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString expected = qt.decode(bytes);
    const std::optional<QString> text = decodeStrictUtf8(bytes);
    EXPECT_EQ(text.has_value(), !qt.hasError()) << bytes.toHex().toStdString();
    EXPECT_EQ(isStrictUtf8(bytes), !qt.hasError()) << bytes.toHex().toStdString();
    if (text) {
        EXPECT_EQ(*text, expected) << bytes.toHex().toStdString();
    }
    return !qt.hasError();
}

TEST(SnapshotText, LongTextsDecodeAsQtsStrictDecoderDoes) {
    const QList<QByteArray> pieces = {
        "093015,005930,", "삼성전자",     ",12\r\n",         "é", "😀", "\xEF\xBB\xBF", "a", "\n", "힣",
        "\xE0\xA0\x80",   "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF"};
    QRandomGenerator random(7);
    int spoiled = 0;
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        QByteArray bytes;
        const int count = random.bounded(40);
        for (int i = 0; i < count; ++i)
            bytes += pieces[random.bounded(int(pieces.size()))];
        if (!bytes.isEmpty() && random.bounded(3) == 0) {
            if (random.bounded(2))
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            else
                bytes.chop(1);
        }
        spoiled += !decodesAsQtDoes(bytes);
    }
    // Both kinds were tried.
    EXPECT_GT(spoiled, 300);
    EXPECT_LT(spoiled, 2700);

    // The table's cases at every place in a word of eight, and at the very end.
    for (const QList<QByteArray>& cols : test::vectorRows("utf8_cases.tsv")) {
        if (cols.size() < 3)
            continue;
        for (int before = 0; before < 10 && !HasFailure(); ++before) {
            for (const int after : {0, 1, 9})
                decodesAsQtDoes(QByteArray(before, 'a') + QByteArray::fromHex(cols[0]) +
                                QByteArray(after, 'b'));
        }
    }
}

// The check of whole files, 32 bytes at a time on most machines: every short
// sequence of bytes that matter to UTF-8's rules (each kind of lead and
// continuation at its bounds), across the edge of a block of 32, at its start
// and at the very end, is judged as Qt's strict decoder judges it.
TEST(SnapshotText, EveryShortSequenceIsCheckedAsQtDoes) {
    const QByteArray kinds = QByteArray::fromHex("00417f808f909f a0bfc0c1c2df e0e1ecedeeef f0f1f3f4f5f7f8ff");
    const auto isWellFormed = [](const QByteArray& bytes) {
        QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = qt.decode(bytes); // decoded when made a string
        return !qt.hasError();
    };
    std::vector<QByteArray> sequences = {QByteArray()};
    for (int length = 1; length <= 4; ++length) {
        std::vector<QByteArray> longer;
        for (const QByteArray& shorter : sequences) {
            if (shorter.size() != length - 1)
                continue;
            for (const char kind : kinds)
                longer.push_back(shorter + kind);
        }
        sequences.insert(sequences.end(), longer.begin(), longer.end());
    }
    for (const QByteArray& sequence : sequences) {
        for (const int before : {0, 29, 30, 31, 61}) {
            for (const int after : {0, 40}) {
                if (sequence.size() == 4 && before != 30 && after != 0)
                    continue;
                const QByteArray bytes = QByteArray(before, 'a') + sequence + QByteArray(after, 'b');
                ASSERT_EQ(isStrictUtf8(bytes), isWellFormed(bytes))
                    << sequence.toHex().toStdString() << " after " << before;
            }
        }
    }
}

// WHATWG's index of code page 949, UHC extension rows included. Windows' own
// table differs in two places the index leaves empty: it maps the user-defined
// row C9 to the private use area and the lone byte 80 to U+0080.
TEST(SnapshotText, DecodesCodePage949LikeWindows) {
    int checked = 0;
    for (const QList<QByteArray>& cols : test::vectorRows("cp949_cases.tsv")) {
        if (cols.size() < 5)
            continue;
        // "가" in code page 949 is no UTF-8, so the whole payload goes to code page 949.
        const QByteArray bytes = QByteArray::fromHex(cols[0]);
        const QString text = decodeSnapshotText("\xB0\xA1" + bytes);
        QString expected = QStringLiteral("가");
        if (cols[1] != "ERROR")
            expected += QChar(char16_t(cols[1].toUInt(nullptr, 16)));
        else if (cols[0] == "C9A1")
            expected += QChar(0xE000);
        else if (cols[0] == "80")
            expected += QChar(0x80);
        else if (cols[0] == "8120")
            expected += QStringLiteral("\uFFFD ");
        else
            expected += QChar(0xFFFD);
        EXPECT_EQ(text, expected) << cols[0].toStdString() << " " << cols[4].toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

// A stock's line found in the payload's bytes is the line a reader of the
// whole text takes: the first of snapshotLines() with the code, its name and
// count decoded as the whole text is, whatever the bytes around it.
TEST(StockLineInPayload, IsTheFirstLineOfTheCodeInTheWholeText) {
    const auto wholeText = [](const QByteArray& payload, const QString& code) {
        const QString text = decodeSnapshotText(payload);
        for (const SnapshotLine& line : snapshotLines(text)) {
            if (line.code == code)
                return QStringList{line.name.toString(), line.count.toString()};
        }
        return QStringList();
    };
    const auto inBytes = [](const QByteArray& payload, const QString& code) {
        const std::optional<StockLine> line = findStockLine(payload, code);
        return line ? QStringList{line->name, line->count} : QStringList();
    };
    QList<QByteArray> payloads = {
        "",
        "시각,종목코드,종목명,매수\r\n090000,005930,삼성전자,5\r\n090000,000660,하이닉스,2\r\n",
        // The code as another line's time, name and count; the line it counts in has no final break.
        "005930,111111,가,1\n0,222222,005930,3\n0,333333,나,005930\n0,005930,다,9",
        // Too few fields before the line that counts; a fifth field is no part of the count.
        "0,005930\n0,005930,\n0,005930,이름\n0,005930,,\n0,005930,라,4,more",
        "0,005930,마\n0,005930,바,7,x",
        // Line breaks alone: CR, and CR LF split by nothing between.
        "0,000660,a\r0,005930,사,8\r\r\n0,000660,b,1",
        "0,005930,005930,005930\n",
        "\xEF\xBB\xBF"
        "0,005930,아,1\n",
        "\xEF\xBB\xBF,005930,자,2\n",
        "0,005930,",
        QByteArrayLiteral("0,005930,a\x00"
                          "b,1\n"),
        "0,0059300,a,1\n0,X005930,b,2\n0,005930 ,c,3\n",
        // No UTF-8: all of it is code page 949, the UTF-8 line included.
        "0,005930,삼성,1\n0,000660,\xC7\xCF\xB4\xD0,2\n",
        "\xB0\xA1,005930,\xB0\xA1\xB0\xA2,3\n",
        "0,005930,\x81,5\n",
        "\x81,005930,a,1\n",
        "0,005930,\xFF,\xFE\n",
    };
    // Every well-formed and ill-formed sequence of the UTF-8 table inside the name.
    for (const QList<QByteArray>& cols : test::vectorRows("utf8_cases.tsv")) {
        if (!cols.isEmpty())
            payloads << "0,000660,x,1\n0,005930," + QByteArray::fromHex(cols[0]) + ",2\n";
    }
    const QString codes[] = {QStringLiteral("005930"),
                             QStringLiteral("000660"),
                             QStringLiteral("00593"),
                             QStringLiteral("5930"),
                             QString(),
                             QStringLiteral("삼성")};
    for (const QByteArray& payload : std::as_const(payloads)) {
        for (const QString& code : codes)
            EXPECT_EQ(inBytes(payload, code), wholeText(payload, code))
                << payload.toHex().toStdString() << " " << code.toStdString();
    }
    // The cases are no empty agreement: the line is there to be found.
    EXPECT_EQ(inBytes(payloads[3], QStringLiteral("005930")), (QStringList{QString(), QString()}));
    EXPECT_EQ(inBytes(payloads[1], QStringLiteral("005930")),
              (QStringList{QStringLiteral("삼성전자"), QStringLiteral("5")}));
}

// The envelope's decoder must give what Qt's lenient one gives, byte for byte,
// for any text: the group-of-four path and the character path meet at every
// kind of skipped character and at every offset.
TEST(Base64, DecodesExactlyAsQtDoes) {
    const QByteArray cases[] = {
        "",
        "=",
        "QQ",
        "QUI",
        "QUJD",
        "QUJDRA==",
        "QUJDRA==QUJD",
        "QU\nJDRA",
        "QUJD\r\nREVG\r\n",
        "Q=U=J=D",
        " QUJDREVG",
        "QUJ-_DREVG",
        "QUJD\x80\xffREVG",
        "////++++AAAA",
    };
    for (const QByteArray& text : cases)
        EXPECT_EQ(decodeBase64(text), QByteArray::fromBase64(text)) << text.toStdString();

    // Mostly the alphabet, with a skipped character now and then.
    const QByteArray pool =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                          "\r\n= -_\x00\x80");
    QRandomGenerator random(20241127);
    for (int round = 0; round < 2000; ++round) {
        QByteArray text(random.bounded(round < 1000 ? 40 : 200), Qt::Uninitialized);
        for (char& c : text)
            c = pool[random.bounded(int(pool.size()))];
        ASSERT_EQ(decodeBase64(text), QByteArray::fromBase64(text)) << text.toHex().toStdString();
    }

    // Long runs of the alphabet, read many characters at a time, with every
    // byte there is in every place of such a run.
    const QByteArray alphabet = pool.left(64);
    const QByteArray run = alphabet + alphabet.right(37) + alphabet;
    for (int place = 0; place < run.size(); ++place) {
        for (int byte = 0; byte < 256; ++byte) {
            QByteArray text = run;
            text[place] = char(byte);
            ASSERT_EQ(decodeBase64(text), QByteArray::fromBase64(text)) << place << " " << byte;
        }
    }
}

TEST_F(SnapshotFiles, ListsTheFilesOfAFolderOnly) {
    QStringList memo{QStringLiteral("x")};
    const QString data = QDir(m_dir.path()).filePath(QStringLiteral("Data"));
    listFolderFiles(data, memo);
    EXPECT_EQ(memo,
              (QStringList{QStringLiteral("x"), QStringLiteral("디렉토리가 존재하지 않습니다: ") + data}));

    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/sub")));
    listFolderFiles(data, memo);
    EXPECT_EQ(memo, QStringList{QStringLiteral("디렉토리에 파일이 없습니다.")});

    write(QStringLiteral("Data/B20250305_0910.dat"), "x");
    listFolderFiles(data, memo);
    EXPECT_EQ(memo, QStringList{data + QStringLiteral("/B20250305_0910.dat")});
}

} // namespace
} // namespace vantorel
