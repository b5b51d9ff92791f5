/*
 * Tests RecordingFolder. It lists the days named by an archive's snapshot files and copies one
 * minute's buy and sell files into a data folder, reporting each file it leaves out. SetUp creates
 * the archive folder under a temporary root. put writes archive files, and dataFiles and dataFile
 * read back what reached the data folder. The data folder does not exist beforehand, so a copy has
 * to create it. The cases cover bad file names, missing, empty, undecodable and oversized files,
 * non-regular files, and a destination that cannot be written.
 */
#include "snapshots/RecordingFolder.h"
#include "Envelope.h"
#include "snapshots/SnapshotFiles.h"
#include "support/QtPrinters.h"
#include "support/Snapshots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <future>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantorel {
namespace {

// Converts UTF-8 literals, Korean messages included, into a QStringList, so expectations compare
// directly with the QString lists copyMinute returns.
QStringList list(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* text : texts)
        out << QString::fromUtf8(text);
    return out;
}

class RecordingFolderTest : public ::testing::Test {
protected:
    // Writes the bytes under the given name in the archive, failing the helper if the file cannot
    // be opened or is written short.
    void put(const QString& name, const QByteArray& bytes) {
        QFile f(archive().filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QDir archive() const { return QDir(m_root.filePath(QStringLiteral("archive"))); }
    // Lies two levels below the root and is never created by the fixture, so each copy test also
    // checks that copyMinute makes the missing folders.
    QString dataFolder() const { return m_root.filePath(QStringLiteral("replay/Data")); }
    // Hidden files are listed too, so a leftover hidden temporary file beside the copies would
    // show up; the names come sorted.
    QStringList dataFiles() const {
        return QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A missing or unreadable file yields an empty array, which never equals the non-empty
    // m_snapshot.
    QByteArray dataFile(const QString& name) const {
        QFile f(QDir(dataFolder()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(archive().path())); }

    QTemporaryDir m_root;
    // A well-formed snapshot with two rows; it decodes to three lines, as the end of the copy test
    // checks.
    const QByteArray m_snapshot =
        test::snapshotFile({"090012,005930,삼성전자,3", "090047,000660,하이닉스,1"});
};

TEST_F(RecordingFolderTest, DaysComeFromTheFileNamesOldestFirst) {
    // An empty archive and a folder that does not exist both give no days, rather than an error.
    EXPECT_TRUE(RecordingFolder(archive().path()).days().isEmpty());
    EXPECT_TRUE(RecordingFolder(m_root.filePath(QStringLiteral("nowhere"))).days().isEmpty());
    for (const char* name :
         {"S20250305_1520.dat", "B20241127_0900.dat", "S20241127_0901.dat", "B20250305_0900.dat", "notes.txt",
          "B20251399_0900.dat", "B20250101_0900.dat.part", "X20250102_0900.dat", "B2025010_0900.dat"})
        put(QString::fromLatin1(name), m_snapshot);
    // Only four names fit the pattern of B or S, a valid yyyyMMdd date, a time and ".dat". They
    // name two days, each twice, and each day is listed once. The other names are rejected for
    // month 13, a ".part" suffix, an X prefix, a seven-digit date, or not being a snapshot name at
    // all.
    EXPECT_EQ(RecordingFolder(archive().path()).days(),
              (QList<QDate>{QDate(2024, 11, 27), QDate(2025, 3, 5)}));
}

TEST_F(RecordingFolderTest, CopiesWholeMinutesAndReportsEveryFileItSkips) {
    const QByteArray garbled("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe", 18);
    put(QStringLiteral("B20250305_0900.dat"), m_snapshot);
    put(QStringLiteral("S20250305_0900.dat"),
        dataserver::encodeEnvelope("Time,Stock Code,Stock Name,Occurrences\r\n"));
    // 09:01: the sell file never arrived; 09:02: the buy file is empty.
    put(QStringLiteral("B20250305_0901.dat"), m_snapshot);
    put(QStringLiteral("B20250305_0902.dat"), QByteArray());
    put(QStringLiteral("S20250305_0902.dat"), m_snapshot);
    // 09:03: both garbled, in two ways: bytes that are no text, and text that is
    // no base64 envelope; 09:04: base64 of bytes that are no snapshot text.
    put(QStringLiteral("B20250305_0903.dat"), garbled);
    put(QStringLiteral("S20250305_0903.dat"), "<html><body>502 Bad Gateway</body></html>");
    put(QStringLiteral("B20250305_0904.dat"),
        dataserver::encodeEnvelope(QByteArray("\x00\x01\xfe\xff\x80\x81", 6)));

    const RecordingFolder source(archive().path());
    const QDate day(2025, 3, 5);
    struct Case {
        int minute;
        std::initializer_list<const char*> copied;
        std::initializer_list<const char*> problems; // the start of each line
    };
    // The minute is HHMM as an integer, so 900 is 09:00 and 1520 is the day's last minute. Values
    // like 960 or -1 are no trading minute and produce a single problem naming the day and the
    // number. At 09:00 the sell file holds only a header, and it is still copied.
    const Case cases[] = {
        {900, {"B20250305_0900.dat", "S20250305_0900.dat"}, {}},
        {901, {"B20250305_0901.dat"}, {"S20250305_0901.dat: 파일이 없습니다"}},
        {902, {"S20250305_0902.dat"}, {"B20250305_0902.dat: 빈 파일입니다"}},
        {903, {}, {"B20250305_0903.dat: 해독할 수 없습니다", "S20250305_0903.dat: 해독할 수 없습니다"}},
        {904, {}, {"B20250305_0904.dat: 해독할 수 없습니다", "S20250305_0904.dat: 파일이 없습니다"}},
        {1520, {}, {"B20250305_1520.dat: 파일이 없습니다", "S20250305_1520.dat: 파일이 없습니다"}},
        {960, {}, {"20250305 960: 거래 시간의 분이 아닙니다"}},
        {-1, {}, {"20250305 -1: 거래 시간의 분이 아닙니다"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minute);
        // The list starts with an entry of its own, so the check proves copyMinute appends to it
        // instead of replacing it.
        QStringList problems{QStringLiteral("earlier")};
        const QStringList expected = list(c.problems);
        EXPECT_EQ(source.copyMinute(day, c.minute, dataFolder(), &problems), list(c.copied));
        // Problems are matched by prefix because a detail may follow each one. They come buy file
        // first, then sell file.
        ASSERT_EQ(problems.size(), expected.size() + 1) << problems.join(u'\n').toStdString();
        EXPECT_EQ(problems[0], QStringLiteral("earlier"));
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(problems[i + 1].startsWith(expected[i])) << problems[i + 1].toStdString();
        // Without a list to report into it copies the same and says nothing.
        EXPECT_EQ(source.copyMinute(day, c.minute, dataFolder(), nullptr), list(c.copied));
    }
    // Exactly the copied files, byte for byte, and nothing beside the data folder.
    EXPECT_EQ(dataFiles(),
              list({"B20250305_0900.dat", "B20250305_0901.dat", "S20250305_0900.dat", "S20250305_0902.dat"}));
    EXPECT_EQ(dataFile(QStringLiteral("B20250305_0901.dat")), m_snapshot);
    // Nothing but Data appears under replay, so no temporary or partial file is left beside the
    // data folder.
    EXPECT_EQ(
        QDir(m_root.filePath(QStringLiteral("replay"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("Data")});
    TextLines lines;
    // The copy is still a decodable snapshot: a header and two rows.
    EXPECT_TRUE(decodeSnapshot(QDir(dataFolder()).filePath(QStringLiteral("S20250305_0902.dat")), lines));
    EXPECT_EQ(lines.size(), 3);
}

TEST_F(RecordingFolderTest, AFileLongerThanAnySnapshotIsNeitherReadNorCopied) {
    // Sparse: the size is there without the bytes being written.
    QFile huge(archive().filePath(QStringLiteral("B20250305_0900.dat")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit is enough for the file to be refused from its size alone, before any
    // of it is read.
    ASSERT_TRUE(huge.resize(kLongestSnapshotFile + 1));
    huge.close();
    put(QStringLiteral("S20250305_0900.dat"), m_snapshot);
    QStringList problems;
    EXPECT_EQ(RecordingFolder(archive().path()).copyMinute(QDate(2025, 3, 5), 900, dataFolder(), &problems),
              QStringList{QStringLiteral("S20250305_0900.dat")});
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0],
              QStringLiteral("B20250305_0900.dat: %1바이트보다 깁니다").arg(kLongestSnapshotFile))
        << problems[0].toStdString();
}

TEST_F(RecordingFolderTest, ACopyReplacesAnEarlierFileAndAFolderItCannotWriteIsReported) {
    put(QStringLiteral("B20250305_0900.dat"), m_snapshot);
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    {
        QFile stale(QDir(dataFolder()).filePath(QStringLiteral("B20250305_0900.dat")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    const RecordingFolder source(archive().path());
    QStringList problems;
    EXPECT_EQ(source.copyMinute(QDate(2025, 3, 5), 900, dataFolder(), &problems),
              QStringList{QStringLiteral("B20250305_0900.dat")});
    EXPECT_EQ(dataFile(QStringLiteral("B20250305_0900.dat")), m_snapshot);

    // A plain file where the data folder should be.
    const QString blocked = m_root.filePath(QStringLiteral("blocked"));
    // A plain file at the destination path makes the copy fail. The problem starts with "cannot",
    // and the system's reason follows, so only the prefix is compared.
    QFile(blocked).open(QIODevice::WriteOnly);
    problems.clear();
    EXPECT_TRUE(source.copyMinute(QDate(2025, 3, 5), 900, blocked, &problems).isEmpty());
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("B20250305_0900.dat: cannot")))
        << problems[0].toStdString();
    // The missing sell file is still reported after the buy file's failure, so one file's trouble
    // does not stop the other's check.
    EXPECT_TRUE(problems[1].startsWith(QStringLiteral("S20250305_0900.dat: 파일이 없습니다")));
}

#ifdef Q_OS_UNIX
TEST_F(RecordingFolderTest, APipeOrADeviceUnderASnapshotsNameIsReportedWithoutWaitingOnIt) {
    const QString pipe = archive().filePath(QStringLiteral("B20250305_0900.dat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The sell name is a link to a character device. Reading it would never end, so it has to be
    // refused for its kind, not read until it runs out.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/zero"), archive().filePath(QStringLiteral("S20250305_0900.dat"))));
    const RecordingFolder source(archive().path());
    QStringList problems;
    // Opening a named pipe for reading blocks until a writer appears. Running the copy on another
    // thread lets the test time out instead of hanging.
    std::future<QStringList> copy = std::async(std::launch::async, [&] {
        return source.copyMinute(QDate(2025, 3, 5), 900, dataFolder(), &problems);
    });
    if (copy.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Opening the pipe waits for a writer: be one, so that the test ends.
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
        if (writer >= 0)
            ::close(writer);
        copy.wait();
        FAIL() << "the copy waited on a named pipe";
    }
    // Neither file is copied, and each gets exactly the non-regular-file problem, with no detail
    // after it.
    EXPECT_TRUE(copy.get().isEmpty());
    ASSERT_EQ(problems.size(), 2) << problems.join(u'\n').toStdString();
    EXPECT_EQ(problems[0], QStringLiteral("B20250305_0900.dat: 일반 파일이 아닙니다"));
    EXPECT_EQ(problems[1], QStringLiteral("S20250305_0900.dat: 일반 파일이 아닙니다"));
    EXPECT_TRUE(dataFiles().isEmpty());
}
#endif

} // namespace
} // namespace vantorel
