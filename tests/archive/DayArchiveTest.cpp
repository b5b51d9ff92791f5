#include "archive/DayArchive.h"
#include "archive/ArchiveKeeper.h"
#include "archive/DayArchiveWriter.h"

#include "Envelope.h"
#include "SyntheticDay.h"
#include "live/DayIndex.h"
#include "snapshots/SnapshotFiles.h"
#include "support/QtPrinters.h"
#include "support/Snapshots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <map>

namespace vantorel {
namespace {

const QDate kDay(2025, 7, 1);

QString nameAt(QChar side, const QDate& day, int minute /* index from 09:00 */) {
    const QString stem = slotStem(QDateTime(day, QTime(9, 0).addSecs(60 * minute)));
    return side == u'B' ? buyFileName(stem) : sellFileName(stem);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Every file of a folder by name, with its bytes.
std::map<QString, QByteArray> filesIn(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files[name] = readAll(QDir(folder).filePath(name));
    return files;
}

std::map<QString, QByteArray> readDay(const DayArchive& archive, const QDate& day,
                                      QStringList* order = nullptr, QString* why = nullptr) {
    std::map<QString, QByteArray> files;
    const bool whole = archive.readDay(
        day,
        [&](const KeptFile& file) {
            files[file.name] = file.bytes;
            if (order)
                *order << file.name;
            return true;
        },
        why);
    if (!whole)
        files[QStringLiteral("(damaged)")] = {};
    return files;
}

// The day kept in both archives is the same: its files byte for byte (in
// `order` as the first keeps them) and every stock's series and name.
void expectSameDay(const DayArchive& kept, const DayArchive& expected, QStringList* order = nullptr) {
    EXPECT_EQ(readDay(kept, kDay, order), readDay(expected, kDay));
    const std::optional<QList<StockDaySeries>> series = kept.daySeries(kDay);
    const std::optional<QList<StockDaySeries>> wanted = expected.daySeries(kDay);
    ASSERT_TRUE(series && wanted);
    ASSERT_EQ(series->size(), wanted->size());
    for (qsizetype i = 0; i < series->size(); ++i) {
        EXPECT_EQ((*series)[i].name, (*wanted)[i].name);
        EXPECT_EQ((*series)[i].buy, (*wanted)[i].buy);
        EXPECT_EQ((*series)[i].sell, (*wanted)[i].sell);
    }
}

class DayArchiveTest : public ::testing::Test {
protected:
    QString archiveFolder() const { return QDir(m_dir.path()).filePath(QStringLiteral("Archive")); }
    QString followFolder() const { return QDir(m_dir.path()).filePath(QStringLiteral("follow")); }

    // The synthetic day's files from 09:00 for `minutes`, as follow writes them.
    void writeSyntheticDay(int minutes, const QDate& day = kDay) {
        QDir().mkpath(followFolder());
        for (int m = 0; m < minutes; ++m)
            for (const QChar side : {u'B', u'S'})
                writeAll(QDir(followFolder()).filePath(nameAt(side, day, m)),
                         dataserver::encodeEnvelope(m_day.payload(side, day, m)));
    }
    void addFolder(DayArchiveWriter& writer) {
        QStringList names = QDir(followFolder()).entryList(QDir::Files);
        // Time order, a minute's buy file first.
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.mid(1) + a[0] < b.mid(1) + b[0]; });
        for (const QString& name : names) {
            QString why;
            ASSERT_TRUE(writer.addFile(QDir(followFolder()).filePath(name), &why)) << why.toStdString();
        }
    }

    QTemporaryDir m_dir;
    dataserver::SyntheticDay m_day{120, 7};
};

// A day in, the same bytes out: the payloads that encode back to the file, and
// every file that does not (another line length, no final line break, code page
// 949, bytes that are no text, an empty file), late minutes and a minute kept
// twice.
TEST_F(DayArchiveTest, GivesBackEveryFileByteForByteInTimeOrder) {
    writeSyntheticDay(20);
    const QDir follow(followFolder());
    const QByteArray payload = m_day.payload(u'B', kDay, 3);
    writeAll(follow.filePath(nameAt(u'B', kDay, 3)), payload.toBase64());
    writeAll(follow.filePath(nameAt(u'S', kDay, 4)), payload.toBase64() + "\n");
    QStringEncoder cp949("windows-949");
    writeAll(follow.filePath(nameAt(u'B', kDay, 5)),
             test::snapshotFile({cp949.encode(QStringLiteral("090100,000660,에스케이하이닉스,12"))}));
    writeAll(follow.filePath(nameAt(u'S', kDay, 6)), QByteArray("\x89PNG\r\n\x1a\n\xff\xfe\x00\x01", 12));
    writeAll(follow.filePath(nameAt(u'B', kDay, 7)), QByteArray());

    DayArchiveWriter writer(archiveFolder());
    // Minutes 10 to 19 first, then 0 to 9: what came late takes its place in time.
    QStringList names = follow.entryList(QDir::Files);
    std::stable_partition(names.begin(), names.end(),
                          [](const QString& n) { return n.mid(10, 4) >= QStringLiteral("0910"); });
    for (const QString& name : names) {
        QString why;
        ASSERT_TRUE(writer.addFile(follow.filePath(name), &why)) << why.toStdString();
    }
    // The same bytes again are kept once; other bytes replace the minute's file.
    const QByteArray replaced = test::snapshotFile({"091200,005930,삼성전자,99"});
    const qint64 before = DayArchive(archiveFolder()).keptDays().value(0).bytes;
    QString why;
    ASSERT_TRUE(writer.addFile(follow.filePath(nameAt(u'S', kDay, 11)), &why));
    EXPECT_EQ(DayArchive(archiveFolder()).keptDays().value(0).bytes, before);
    ASSERT_TRUE(writer.add(nameAt(u'B', kDay, 12), replaced, &why)) << why.toStdString();
    writeAll(follow.filePath(nameAt(u'B', kDay, 12)), replaced);

    const DayArchive archive(archiveFolder());
    EXPECT_EQ(archive.days(), QList<QDate>{kDay});
    ASSERT_EQ(archive.keptDays().size(), 1);
    EXPECT_EQ(archive.keptDays()[0].files, 40);
    QStringList order;
    EXPECT_EQ(readDay(archive, kDay, &order), filesIn(followFolder()));
    QStringList timeOrder = order;
    std::sort(timeOrder.begin(), timeOrder.end(),
              [](const QString& a, const QString& b) { return a.mid(1) + a[0] < b.mid(1) + b[0]; });
    EXPECT_EQ(order, timeOrder);

    const QString out = QDir(m_dir.path()).filePath(QStringLiteral("out"));
    QStringList problems;
    EXPECT_EQ(archive.extractDay(kDay, out, &problems).size(), 40);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(filesIn(out), filesIn(followFolder()));
}

// The index against the files it came from, read as the single-stock window
// reads them (through the day index).
TEST_F(DayArchiveTest, IndexHoldsEachStocksCountsAsTheFilesSayThem) {
    // Minutes 09:00 to 09:05; 09:02 has no sell file, 09:04 no file at all.
    const QList<QList<QByteArray>> buy = {
        {"090010,111111,가전자,3"},
        {"090110,111111,가전자,4", "090105,222222,나화학,1"},
        {"090210,111111,가전자,4", "090205,222222,나화학,2", "090201,222222,나화학,77"},
        {"090310,111111,가전자,9", "090305,222222,나화학, 5 "},
        {},
        {"090510,111111,가전자,x", "090505,222222,나화학,7", "090501,333333,다건설,1"},
    };
    const QList<QList<QByteArray>> sell = {
        {"090010,111111,가전자,1"},
        {"090110,111111,가전자,1"},
        {},
        {"090310,111111,가전자,2"},
        {},
        {"090510,111111,가전자,2", "090505,333333,다건설,6"},
    };
    QDir().mkpath(followFolder());
    const QDir follow(followFolder());
    for (int m = 0; m < 6; ++m) {
        if (m == 4)
            continue;
        writeAll(follow.filePath(nameAt(u'B', kDay, m)), test::snapshotFile(buy[m]));
        if (m != 2)
            writeAll(follow.filePath(nameAt(u'S', kDay, m)), test::snapshotFile(sell[m]));
    }
    DayArchiveWriter writer(archiveFolder());
    addFolder(writer);

    DayIndex index(followFolder());
    index.updateAll();
    index.waitForIdle();
    const DayArchive archive(archiveFolder());
    constexpr qint32 none = StockDaySeries::kNoFile;
    struct Case {
        const char* what;
        QString code;
        QString name;
        QList<qint32> buy;  // 09:00 to 09:05
        QList<qint32> sell; // 09:00 to 09:05
    };
    const Case cases[] = {
        {"listed all day, a count that is no number",
         QStringLiteral("111111"),
         QStringLiteral("가전자"),
         {3, 4, 4, 9, none, 0},
         {1, 1, none, 2, none, 2}},
        {"listed late, twice in one file, a count with spaces",
         QStringLiteral("222222"),
         QStringLiteral("나화학"),
         {0, 1, 2, 5, none, 7},
         {0, 0, none, 0, none, 0}},
        {"listed at the last minute, sell first",
         QStringLiteral("333333"),
         QStringLiteral("다건설"),
         {0, 0, 0, 0, none, 1},
         {0, 0, none, 0, none, 6}},
        {"never listed",
         QStringLiteral("444444"),
         QString(),
         {0, 0, 0, 0, none, 0},
         {0, 0, none, 0, none, 0}},
        {"the heading's code field",
         QStringLiteral("Stock Code"),
         QString(),
         {0, 0, 0, 0, none, 0},
         {0, 0, none, 0, none, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        const std::optional<StockDaySeries> series = archive.stockSeries(kDay, c.code, &why);
        ASSERT_TRUE(series) << why.toStdString();
        EXPECT_EQ(series->code, c.code);
        EXPECT_EQ(series->name, c.name);
        for (int m = 0; m < 6; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(series->buy[m], c.buy[m]);
            EXPECT_EQ(series->sell[m], c.sell[m]);
            // The day index of the files says the same.
            for (const QChar side : {u'B', u'S'}) {
                const qint32 kept = side == u'B' ? series->buy[m] : series->sell[m];
                const QString file = nameAt(side, kDay, m);
                if (kept == none) {
                    EXPECT_FALSE(QFileInfo::exists(follow.filePath(file)));
                    continue;
                }
                const std::optional<DayIndex::SideCount> found = index.find(file, c.code);
                EXPECT_EQ(kept, found ? std::max(found->count.trimmed().toInt(), 0) : 0);
            }
        }
        for (int m = 6; m < kKeptMinutes; ++m) {
            EXPECT_EQ(series->buy[m], none);
            EXPECT_EQ(series->sell[m], none);
        }
    }
    const std::optional<QList<StockDaySeries>> all = archive.daySeries(kDay);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3);
    EXPECT_EQ((*all)[1].code, QStringLiteral("222222"));
    EXPECT_EQ((*all)[1].buy, archive.stockSeries(kDay, QStringLiteral("222222"))->buy);
    const std::optional<DayArchive::KeptMinutes> kept = archive.keptMinutes(kDay);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->buy[2] && !kept->sell[2] && !kept->buy[4] && kept->sell[5] && !kept->buy[6]);
}

// The keeper hands over files as read on their arrival: kept so, they are
// what the same files' bytes make, whatever the bytes are.
TEST_F(DayArchiveTest, AFileKeptAsReadIsKeptAsItsBytesAre) {
    QByteArray cp949 = "Time,Stock Code,Stock Name,Occurrences\r\n090110,111111,\xB0\xA1,4\r\n";
    const QList<QByteArray> files = {
        test::snapshotFile({"090010,111111,가전자,3", "090005,222222,나화학,1"}),
        dataserver::encodeEnvelope(cp949),
        // One line of base64, not as the server lays it out: kept as it is.
        cp949.toBase64(),
        // Not even UTF-8.
        "QUJD\xFF\xFE",
        {},
    };
    QDir().mkpath(followFolder());
    DayArchiveWriter byBytes(QDir(m_dir.path()).filePath(QStringLiteral("byBytes")));
    DayArchiveWriter asRead(archiveFolder());
    for (int m = 0; m < files.size(); ++m) {
        const QString name = nameAt(u'B', kDay, m);
        const QString path = QDir(followFolder()).filePath(name);
        writeAll(path, files[m]);
        QString why;
        ASSERT_TRUE(byBytes.add(name, files[m], &why)) << why.toStdString();
        ASSERT_TRUE(asRead.add(name, readSnapshot(path), &why)) << why.toStdString();
    }
    expectSameDay(DayArchive(archiveFolder()), DayArchive(byBytes.folder()));

    // A file gone before it was read has nothing to keep.
    QString why;
    const QString gone = QDir(followFolder()).filePath(QStringLiteral("B20250701_0910.dat"));
    EXPECT_FALSE(asRead.add(QStringLiteral("B20250701_0910.dat"), readSnapshot(gone), &why));
    EXPECT_TRUE(why.contains(gone)) << why.toStdString();
}

// A backlog handed to the keeper at once, each file with its read: the reads
// it holds and the files it reads again itself past them are kept alike, in
// the order handed over.
TEST_F(DayArchiveTest, TheKeeperKeepsABacklogHandedOverAtOnce) {
    // Files of 2,500 stocks: more reads than the keeper holds.
    dataserver::SyntheticDay day(2500, 1, dataserver::DayShape::Full);
    const QString data = QDir(m_dir.path()).filePath(QStringLiteral("Data"));
    QDir().mkpath(data);
    QStringList names;
    {
        ArchiveKeeper keeper(archiveFolder(), data);
        keeper.start(250);
        keeper.waitForIdle();
        for (int m = 0; m < 30; ++m) {
            for (const QChar side : {u'B', u'S'}) {
                names << nameAt(side, kDay, m);
                writeAll(QDir(data).filePath(names.last()),
                         dataserver::encodeEnvelope(day.payload(side, kDay, m)));
            }
        }
        for (const QString& name : std::as_const(names))
            keeper.keep(name, std::make_shared<const SnapshotRead>(readSnapshot(QDir(data).filePath(name))));
        keeper.waitForIdle();
    }
    DayArchiveWriter reference(QDir(m_dir.path()).filePath(QStringLiteral("reference")));
    for (const QString& name : names) {
        QString why;
        ASSERT_TRUE(reference.add(name, readAll(QDir(data).filePath(name)), &why)) << why.toStdString();
    }
    QStringList order;
    expectSameDay(DayArchive(archiveFolder()), DayArchive(reference.folder()), &order);
    EXPECT_EQ(order.size(), names.size());
}

// A realistic day: every stock's series from the index is what the files say.
TEST_F(DayArchiveTest, IndexMatchesARealisticDayStockByStock) {
    writeSyntheticDay(60);
    QFile::remove(QDir(followFolder()).filePath(nameAt(u'S', kDay, 30)));
    DayArchiveWriter writer(archiveFolder());
    addFolder(writer);
    DayIndex index(followFolder());
    index.updateAll();
    index.waitForIdle();
    const std::optional<QList<StockDaySeries>> all = DayArchive(archiveFolder()).daySeries(kDay);
    ASSERT_TRUE(all);
    const QList<StockEntry> stocks = index.stocks();
    ASSERT_EQ(all->size(), stocks.size());
    for (qsizetype i = 0; i < stocks.size(); ++i) {
        const StockDaySeries& series = (*all)[i];
        ASSERT_EQ(series.code, stocks[i].code);
        EXPECT_EQ(series.name, stocks[i].name);
        for (int m = 0; m < 60; ++m) {
            for (const QChar side : {u'B', u'S'}) {
                const qint32 kept = side == u'B' ? series.buy[m] : series.sell[m];
                const QString file = nameAt(side, kDay, m);
                const std::optional<DayIndex::SideCount> found = index.find(file, series.code);
                if (!QFileInfo::exists(QDir(followFolder()).filePath(file)))
                    EXPECT_EQ(kept, StockDaySeries::kNoFile);
                else
                    EXPECT_EQ(kept, found ? found->count.toInt() : 0) << file.toStdString() << " " << i;
            }
        }
    }
}

// A cut in the middle of a write leaves the day as it was after the last file
// kept: whatever of the data came after it, and an index written only in part
// beside the real one. The next writer goes on from there.
TEST_F(DayArchiveTest, ACutWriteLeavesWhatWasKeptReadable) {
    writeSyntheticDay(6);
    const QDir archiveDir(archiveFolder());
    const QString data = archiveDir.filePath(DayArchive::dataFileName(kDay));
    const QString index = archiveDir.filePath(DayArchive::indexFileName(kDay));
    QByteArray keptData;
    QByteArray keptIndex;
    QByteArray fullData;
    QByteArray fullIndex;
    {
        DayArchiveWriter writer(archiveFolder());
        QString why;
        for (int m = 0; m < 4; ++m)
            for (const QChar side : {u'B', u'S'})
                ASSERT_TRUE(writer.addFile(QDir(followFolder()).filePath(nameAt(side, kDay, m)), &why));
        keptData = readAll(data);
        keptIndex = readAll(index);
        ASSERT_TRUE(writer.addFile(QDir(followFolder()).filePath(nameAt(u'B', kDay, 4)), &why));
        fullData = readAll(data);
        fullIndex = readAll(index);
    }
    ASSERT_GT(fullData.size(), keptData.size());
    struct Cut {
        const char* what;
        qsizetype dataBytes; // of the data as the cut left it
        bool partIndex;      // a new index half written aside
    };
    const qsizetype added = fullData.size() - keptData.size();
    const Cut cuts[] = {
        {"before the data", keptData.size(), false},
        {"in the middle of the data", keptData.size() + added / 2, false},
        {"one byte short of the data", fullData.size() - 1, false},
        {"after the data, before the index", fullData.size(), false},
        {"while the index was written aside", fullData.size(), true},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        writeAll(data, fullData.left(cut.dataBytes));
        writeAll(index, keptIndex);
        const QString part = index + QStringLiteral(".a1B2c3");
        if (cut.partIndex)
            writeAll(part, fullIndex.left(fullIndex.size() / 3));

        const DayArchive archive(archiveFolder());
        QStringList problems;
        ASSERT_EQ(archive.keptDays(&problems).size(), 1);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        const std::map<QString, QByteArray> kept = readDay(archive, kDay);
        EXPECT_EQ(kept.size(), 8u);
        EXPECT_FALSE(kept.count(QStringLiteral("(damaged)")));
        EXPECT_EQ(archive.stockSeries(kDay, QStringLiteral("000000"))->buy[4], StockDaySeries::kNoFile);

        // The next writer drops what the cut left and goes on.
        DayArchiveWriter writer(archiveFolder());
        writer.prune(250);
        EXPECT_FALSE(QFileInfo::exists(part));
        QString why;
        for (const QString& name : {nameAt(u'B', kDay, 4), nameAt(u'S', kDay, 4), nameAt(u'B', kDay, 5)})
            ASSERT_TRUE(writer.addFile(QDir(followFolder()).filePath(name), &why)) << why.toStdString();
        const std::map<QString, QByteArray> after = readDay(DayArchive(archiveFolder()), kDay);
        EXPECT_EQ(after.size(), 11u);
        EXPECT_EQ(after.at(nameAt(u'B', kDay, 5)),
                  readAll(QDir(followFolder()).filePath(nameAt(u'B', kDay, 5))));
    }
}

// Damage is named and skipped; foreign files are left alone; a damaged day is
// never written over.
TEST_F(DayArchiveTest, NamesDamagedDaysAndIgnoresForeignFiles) {
    const QDate days[] = {QDate(2025, 6, 30), kDay, QDate(2025, 7, 2)};
    for (const QDate& day : days)
        writeSyntheticDay(3, day);
    {
        DayArchiveWriter writer(archiveFolder());
        addFolder(writer);
    }
    const QDir dir(archiveFolder());
    // Foreign things: a note, a name like ours of no date, a folder named like an index.
    writeAll(dir.filePath(QStringLiteral("notes.txt")), "hello");
    writeAll(dir.filePath(QStringLiteral("20251399.vidx")), "VTDAYIX1");
    dir.mkpath(QStringLiteral("20250703.vidx"));

    const QString damagedIndex = dir.filePath(DayArchive::indexFileName(days[0]));
    const QByteArray goodIndex = readAll(damagedIndex);
    const QString damagedData = dir.filePath(DayArchive::dataFileName(days[2]));
    QByteArray data = readAll(damagedData);
    // Deep in the last record: the frames before it still decode.
    data[data.size() - 20] = char(data[data.size() - 20] ^ 0x5a);
    writeAll(damagedData, data);

    struct Damage {
        const char* what;
        QByteArray index;
    };
    QByteArray otherDate = goodIndex;
    otherDate[8] = char(otherDate[8] + 1);
    QByteArray recordBeyond = goodIndex;
    recordBeyond[40 + 4] = char(0x7f); // the first record's offset
    const Damage damages[] = {
        {"cut short", goodIndex.left(goodIndex.size() - 3)},
        {"no index", QByteArray("PK\x03\x04 not ours at all")},
        {"another day's header", otherDate},
        {"a record outside the data", recordBeyond},
        {"empty", QByteArray()},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        writeAll(damagedIndex, damage.index);
        const DayArchive archive(archiveFolder());
        QStringList problems;
        EXPECT_EQ(archive.days(&problems), (QList<QDate>{kDay, days[2]}));
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(problems[0].startsWith(QStringLiteral("20250630: "))) << problems[0].toStdString();
        QString why;
        EXPECT_FALSE(archive.stockSeries(days[0], QStringLiteral("000000"), &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(archive.daySeries(days[0]));
        EXPECT_FALSE(archive.readDay(days[0], [](const KeptFile&) { return true; }));
        // Never written over.
        DayArchiveWriter writer(archiveFolder());
        EXPECT_FALSE(writer.addFile(QDir(followFolder()).filePath(nameAt(u'B', days[0], 0)), &why));
        EXPECT_EQ(readAll(damagedIndex), damage.index);
    }

    // The damaged data: its index still answers, the files before the damage come.
    const DayArchive archive(archiveFolder());
    QString why;
    EXPECT_TRUE(archive.stockSeries(days[2], QStringLiteral("000000")));
    QStringList order;
    const std::map<QString, QByteArray> kept = readDay(archive, days[2], &order, &why);
    EXPECT_TRUE(kept.count(QStringLiteral("(damaged)")));
    EXPECT_EQ(order.size(), 5);
    EXPECT_TRUE(why.startsWith(nameAt(u'S', days[2], 2))) << why.toStdString();
    QStringList problems;
    EXPECT_TRUE(
        archive.extractDay(days[2], QDir(m_dir.path()).filePath(QStringLiteral("out")), &problems).size() ==
        5);
    EXPECT_EQ(problems.size(), 1);
    // The foreign things are still there.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("notes.txt"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("20250703.vidx"))).isDir());
}

TEST_F(DayArchiveTest, PrunesTheOldestDaysBeyondTheLimit) {
    QList<QDate> days;
    for (int d = 0; d < 5; ++d)
        days << kDay.addDays(d);
    for (const QDate& day : days)
        writeSyntheticDay(1, day);
    DayArchiveWriter writer(archiveFolder());
    addFolder(writer);
    writeAll(QDir(archiveFolder()).filePath(QStringLiteral("keep-me.txt")), "x");

    EXPECT_EQ(writer.prune(5), QList<QDate>());
    EXPECT_EQ(writer.prune(3), days.mid(0, 2));
    EXPECT_EQ(DayArchive(archiveFolder()).days(), days.mid(2));
    EXPECT_EQ(QDir(archiveFolder()).entryList(QDir::Files),
              (QStringList{QStringLiteral("20250703.vday"), QStringLiteral("20250703.vidx"),
                           QStringLiteral("20250704.vday"), QStringLiteral("20250704.vidx"),
                           QStringLiteral("20250705.vday"), QStringLiteral("20250705.vidx"),
                           QStringLiteral("archive.lock"), QStringLiteral("keep-me.txt")}));
    // The writer goes on with a pruned day as a new one.
    QString why;
    ASSERT_TRUE(writer.addFile(QDir(followFolder()).filePath(nameAt(u'B', days[0], 0)), &why));
    EXPECT_EQ(DayArchive(archiveFolder()).days().first(), days[0]);
}

TEST_F(DayArchiveTest, OneWriterAtATimeAndOnlyTradingMinutes) {
    DayArchiveWriter first(archiveFolder());
    QString why;
    ASSERT_TRUE(first.open(&why));
    DayArchiveWriter second(archiveFolder());
    EXPECT_FALSE(second.open(&why));
    EXPECT_FALSE(why.isEmpty());

    const QByteArray file = test::snapshotFile({"090010,111111,가전자,3"});
    for (const char* name : {"B20250701_0859.dat", "S20250701_1521.dat", "B20250701_0960.dat",
                             "X20250701_0900.dat", "B20250701_0900.dat.part", "../B20250701_0900.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(first.add(QString::fromLatin1(name), file, &why));
    }
    EXPECT_TRUE(first.add(QStringLiteral("S20250701_1520.dat"), file, &why)) << why.toStdString();
    EXPECT_EQ(DayArchive(archiveFolder()).stockSeries(kDay, QStringLiteral("111111"))->sell[380], 3);
}

} // namespace
} // namespace vantorel
