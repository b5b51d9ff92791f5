#include "log/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

const QDate kToday(2026, 12, 11);

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, qint64 bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

QStringList logFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("vantorel-*.log")}, QDir::Files, QDir::Name);
}

} // namespace

// Each line goes to its own day's file; the folder is made when missing, and
// what a day held before the writer started stays.
TEST(LogWriter, WritesEachDayToItsOwnFileAndAppends) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("log"));
    {
        LogWriter writer(folder);
        writer.append(kToday, "first");
        writer.flush();
    }
    {
        LogWriter writer(folder);
        writer.append(kToday, "second");
        writer.append(kToday.addDays(1), "after midnight");
    }
    EXPECT_EQ(logFiles(folder), (QStringList{QStringLiteral("vantorel-2026-12-11.log"),
                                             QStringLiteral("vantorel-2026-12-12.log")}));
    EXPECT_EQ(readAll(QDir(folder).filePath(QStringLiteral("vantorel-2026-12-11.log"))), "first\nsecond\n");
    EXPECT_EQ(readAll(QDir(folder).filePath(QStringLiteral("vantorel-2026-12-12.log"))), "after midnight\n");
}

// Fourteen days are kept, today's included, with the crash reports and the
// parts of a day alike; other files in the folder are never touched, whatever
// they are called.
TEST(LogWriter, KeepsFourteenDays) {
    QTemporaryDir dir;
    for (const int back : {20, 14, 13, 1})
        writeFile(dir.filePath(LogWriter::fileName(kToday.addDays(-back))), 10);
    for (const char* name : {"vantorel-old.log", "vantorel-2026-11-20.1.log", "vantorel-2026-12-10.1.log",
                             "crash-20261101-101010-42.txt", "crash-20261101-101010-42.raw",
                             "crash-20261210-101010-43.txt", "crash-notes.txt"})
        writeFile(dir.filePath(QString::fromLatin1(name)), 10);
    {
        LogWriter writer(dir.path());
        writer.append(kToday, "today");
    }
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files, QDir::Name),
        (QStringList{QStringLiteral("crash-20261210-101010-43.txt"), QStringLiteral("crash-notes.txt"),
                     QStringLiteral("vantorel-2026-11-28.log"), QStringLiteral("vantorel-2026-12-10.1.log"),
                     QStringLiteral("vantorel-2026-12-10.log"), QStringLiteral("vantorel-2026-12-11.log"),
                     QStringLiteral("vantorel-old.log")}));
}

// The size cap takes the oldest files first as today grows, crash reports
// included; a day that fills the cap alone goes on in parts and loses its
// earliest lines, never its latest.
TEST(LogWriter, KeepsUnderItsSizeTakingTheOldestFirst) {
    QTemporaryDir dir;
    for (const int back : {3, 2, 1})
        writeFile(dir.filePath(LogWriter::fileName(kToday.addDays(-back))), 1000);
    writeFile(dir.filePath(QStringLiteral("crash-20261208-101010-42.txt")), 500);
    // 100 bytes each with its end of line, numbered.
    const auto line = [](int i) { return QByteArray::number(i).leftJustified(99, '.'); };
    constexpr qint64 kCap = 4000;
    {
        LogWriter writer(dir.path(), LogWriter::Limits{14, kCap, 20000});
        for (int i = 0; i < 10; ++i)
            writer.append(kToday, line(i));
        writer.flush();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                  (QStringList{
                      QStringLiteral("vantorel-2026-12-08.log"), QStringLiteral("vantorel-2026-12-09.log"),
                      QStringLiteral("vantorel-2026-12-10.log"), QStringLiteral("vantorel-2026-12-11.1.log"),
                      QStringLiteral("vantorel-2026-12-11.log")}));
        for (int i = 10; i < 500; ++i)
            writer.append(kToday, line(i));
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(LogWriter::fileName(kToday))));
    QByteArray day;
    qint64 total = 0;
    for (const QString& path : LogWriter::filesOf(dir.path(), kToday))
        day += readAll(path);
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        total += QFileInfo(dir.filePath(name)).size();
    EXPECT_LE(total, kCap);
    EXPECT_EQ(total, day.size());
    // The latest lines, one after the other, up to the last.
    const QList<QByteArray> lines = day.trimmed().split('\n');
    ASSERT_GE(lines.size(), 30);
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], line(500 - static_cast<int>(lines.size()) + static_cast<int>(i)));
}

// A folder that cannot be made (its parent is a file) and a full disk cost the
// lines, never the caller, which neither waits nor fails.
TEST(LogWriter, AFolderItCannotWriteCostsTheLinesOnly) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("file")), 1);
    const QString full = dir.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(full));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), QDir(full).filePath(LogWriter::fileName(kToday))));
    struct Case {
        const char* what;
        QString folder;
    };
    for (const Case& c :
         {Case{"under a file", dir.filePath(QStringLiteral("file/log"))}, Case{"disk full", full}}) {
        LogWriter writer(c.folder);
        for (int i = 0; i < 1000; ++i)
            writer.append(kToday, QByteArray(200, 'x'));
        writer.flush();
        writer.append(kToday.addDays(1), "the next day");
        writer.flush();
        SCOPED_TRACE(c.what);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("file/log"))));
    // The next day's file is a real one: the log comes back with it.
    EXPECT_EQ(readAll(QDir(full).filePath(LogWriter::fileName(kToday.addDays(1)))), "the next day\n");
}
