/*
 * Runs the vantorel-cli replay command as a separate process and checks its output, exit code and
 * error text. The source is either an archive folder that SetUp fills with a synthetic day's
 * files, or a data server process serving the same synthetic day. expectedLine builds, from the
 * same payloads, the JSON line the tool should print for a minute. The tests use it to compare
 * whole lines, while skipped minutes are matched against their fixed messages. Other tests cover
 * the replay speed, a server that stalls and argument errors, each of which must exit with 1 and
 * print nothing to standard output.
 */
#include "DataServerProcess.h"
#include "Envelope.h"
#include "SyntheticDay.h"
#include "common/TextGrid.h"
#include "comparison/Comparison.h"
#include "comparison/GridLoader.h"
#include "comparison/GridRoutines.h"
#include "snapshots/SnapshotFiles.h"
#include "support/QtPrinters.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

namespace vantorel {
namespace {

using dataserver::DataServerProcess;
using test::runTool;

// Given both to the synthetic day and to the data server's --stocks, so the server's payloads
// match the ones expectedLine is built from.
constexpr int kStocks = 200;
const QDate kDay(2025, 7, 1);

// A minute of the day counted from 09:00: 4 gives 09:04, so for 2025-07-01 the stem ends in
// "0904", and expectedLine takes those last four characters as the minute.
QString stemAt(int minuteOfDay) {
    return slotStem(QDateTime(kDay, QTime(9, 0).addSecs(60 * minuteOfDay)));
}

// The line replay --json prints for a minute of the synthetic day, built here
// from the payloads as the main window's "결과" builds its table.
QByteArray expectedLine(dataserver::SyntheticDay& day, int minuteOfDay) {
    // Index 0 is the buy side and 1 the sell side. Each is loaded from the decoded text of that
    // side's payload for the minute.
    TextGrid sides[2];
    for (int s = 0; s < 2; ++s) {
        resetGrid(sides[s], 4);
        loadGridFromLines(sides[s], TextLines::ofText(decodeSnapshotText(day.payload(
                                        s == 0 ? QLatin1Char('B') : QLatin1Char('S'), kDay, minuteOfDay))));
    }
    TextGrid result;
    resetGrid(result, 2);
    compareSnapshots(sides[0], sides[1], result);
    // Rows are ordered by column 4, largest first. Row 0 is left out below, so the rows counted
    // and listed start at index 1.
    sortRowsDescending(result, 4);
    QByteArray top;
    // Up to ten rows: with 200 stocks the opening minute fills all ten, as the first test checks.
    for (int r = 1; r < std::min(result.rowCount(), 11); ++r) {
        // A two-element JSON array is serialised and its brackets are stripped, leaving the two
        // strings quoted and escaped as the tool writes them. Columns 2 to 4 follow as plain
        // numbers.
        top += (top.isEmpty() ? "[" : ",[") + QJsonDocument(QJsonArray{result.cell(0, r), result.cell(1, r)})
                                                  .toJson(QJsonDocument::Compact)
                                                  .chopped(1)
                                                  .mid(1);
        for (int c = 2; c < 5; ++c)
            top += ',' + QByteArray::number(readCount(result.cell(c, r)));
        top += ']';
    }
    // For minute 4 this gives {"minute":"0904","rows":N,"top":[...]}, where N is the row count
    // without row 0.
    return R"({"minute":")" + stemAt(minuteOfDay).right(4).toUtf8() + R"(","rows":)" +
           QByteArray::number(result.rowCount() - 1) + R"(,"top":[)" + top + "]}";
}

class ReplayCli : public ::testing::Test {
protected:
    // 09:00 to 09:05 of the synthetic day as `follow` leaves it, and a file of
    // another day beside it; 09:02's sell file never came, 09:04's buy file is garbage.
    void SetUp() override {
        // A header-only file of 2025-06-30 is added as well, so a replay must pick its files by
        // the --date given, and a date with no files can be refused.
        const QDir dir(m_archive.path());
        for (int m = 0; m <= 5; ++m) {
            for (const QChar side : {QLatin1Char('B'), QLatin1Char('S')})
                write(side + stemAt(m) + QStringLiteral(".dat"),
                      dataserver::encodeEnvelope(m_day.payload(side, kDay, m)));
        }
        // Minute 2 is left with only its buy file, so the replay should report the missing sell
        // file and go on.
        QFile::remove(dir.filePath(sellFileName(stemAt(2))));
        write(buyFileName(stemAt(4)), QByteArray("\x89PNG\r\n\x1a\n\xff\xfe\x00\x01", 12));
        write(QStringLiteral("B20250630_1520.dat"),
              dataserver::encodeEnvelope("Time,Stock Code,Stock Name,Occurrences\r\n"));
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(QDir(m_archive.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Each call runs the tool's replay subcommand with the given arguments after it.
    test::ToolRun replay(const QStringList& arguments) {
        return runTool(QStringLiteral("vantorel-cli"), QStringList{QStringLiteral("replay")} + arguments,
                       60000);
    }

    dataserver::SyntheticDay m_day{kStocks, 1};
    QTemporaryDir m_archive;
};

TEST_F(ReplayCli, ReplaysAnArchiveMinuteByMinuteSkippingWhatIsMissingOrDamaged) {
    const test::ToolRun run =
        replay({QStringLiteral("--archive"), m_archive.path(), QStringLiteral("--date"),
                QStringLiteral("20250701"), QStringLiteral("--until"), QStringLiteral("09:05"),
                QStringLiteral("--speed"), QStringLiteral("0"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = test::outputLines(run.out);
    // One line per minute from 09:00 to 09:05, skipped minutes included; with --speed 0 there is
    // no wait between them.
    ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
    EXPECT_EQ(lines[0], expectedLine(m_day, 0));
    EXPECT_EQ(lines[1], expectedLine(m_day, 1));
    EXPECT_EQ(lines[2], R"({"minute":"0902","skipped":"S20250701_0902.dat is missing"})");
    EXPECT_EQ(lines[3], expectedLine(m_day, 3));
    // Only the start is fixed, because the decoder's reason follows it.
    EXPECT_TRUE(lines[4].startsWith(R"({"minute":"0904","skipped":"B20250701_0904.dat does not decode: )"))
        << lines[4].toStdString();
    EXPECT_EQ(lines[5], expectedLine(m_day, 5));
    // The opening already lists ten stocks.
    EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object()[QStringLiteral("top")].toArray().size(), 10);

    // From a later minute, in text.
    const test::ToolRun text = replay(
        {QStringLiteral("--archive"), m_archive.path(), QStringLiteral("--date"), QStringLiteral("20250701"),
         QStringLiteral("--from"), QStringLiteral("09:04"), QStringLiteral("--until"),
         QStringLiteral("09:05"), QStringLiteral("--speed"), QStringLiteral("0")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QList<QByteArray> textLines = test::outputLines(text.out);
    // Starting at 09:04, the first line is the skipped minute. 09:05 then gets a summary line
    // ending in " rows" and one line for each of the ten top rows.
    ASSERT_EQ(textLines.size(), 1 + 1 + 10) << text.out.toStdString();
    EXPECT_TRUE(textLines[0].startsWith("0904 skipped: B20250701_0904.dat does not decode"))
        << text.out.toStdString();
    EXPECT_TRUE(textLines[1].startsWith("0905 ") && textLines[1].endsWith(" rows")) << text.out.toStdString();
}

TEST_F(ReplayCli, AnArchiveFileLongerThanAnySnapshotIsSkippedUnread) {
    // The minute's real file with a sparse tail of zeros that the decoder would skip.
    QFile huge(QDir(m_archive.path()).filePath(buyFileName(stemAt(1))));
    // The QFile is not opened; resizing it by name extends the existing buy file of 09:01 past the
    // limit.
    ASSERT_TRUE(huge.resize(kLongestSnapshotFile + 1));
    const test::ToolRun run =
        replay({QStringLiteral("--archive"), m_archive.path(), QStringLiteral("--date"),
                QStringLiteral("20250701"), QStringLiteral("--until"), QStringLiteral("09:01"),
                QStringLiteral("--speed"), QStringLiteral("0"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = test::outputLines(run.out);
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    EXPECT_EQ(lines[0], expectedLine(m_day, 0));
    // Minute 09:00 still replays in full, while 09:01 is skipped with the limit named, so the
    // check comes from the size alone.
    EXPECT_EQ(lines[1], QByteArray(R"({"minute":"0901","skipped":"B20250701_0901.dat is longer than )") +
                            QByteArray::number(kLongestSnapshotFile) + R"( bytes"})");
}

TEST_F(ReplayCli, WaitsForTheReplayClockAtItsSpeed) {
    // Two minutes after the first at 60×: two seconds.
    QElapsedTimer timer;
    timer.start();
    const test::ToolRun run =
        replay({QStringLiteral("--archive"), m_archive.path(), QStringLiteral("--date"),
                QStringLiteral("20250701"), QStringLiteral("--until"), QStringLiteral("09:02"),
                QStringLiteral("--speed"), QStringLiteral("60"), QStringLiteral("--json")});
    const qint64 elapsed = timer.elapsed();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(test::outputLines(run.out).size(), 3);
    // Three minutes are printed, 09:00 to 09:02; the two minute steps at 60 times speed take 2 ×
    // 60 / 60 = 2 s. The upper bound leaves room for the process to start.
    EXPECT_GE(elapsed, 1900);
    EXPECT_LT(elapsed, 6000);
}

TEST_F(ReplayCli, FetchesEachMinuteFromADataServer) {
    // The server's day stands at 09:03: 09:04 and 09:05 are not there yet.
    DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"),
                              QString::number(kStocks), QStringLiteral("--now"),
                              QStringLiteral("2025-07-01T09:03:30")});
    // The server's clock stands at 09:03:30, so it has 09:00 to 09:03 and no file yet for 09:04 or
    // 09:05.
    const test::ToolRun run = replay(
        {QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
         QStringLiteral("--date"), QStringLiteral("20250701"), QStringLiteral("--until"),
         QStringLiteral("09:05"), QStringLiteral("--speed"), QStringLiteral("0"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = test::outputLines(run.out);
    ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
    for (int m = 0; m <= 3; ++m)
        EXPECT_EQ(lines[m], expectedLine(m_day, m)) << m;
    // When a minute has neither file, the buy file is the one reported missing.
    EXPECT_EQ(lines[4], R"({"minute":"0904","skipped":"B20250701_0904.dat is missing"})");
    EXPECT_EQ(lines[5], R"({"minute":"0905","skipped":"B20250701_0905.dat is missing"})");
}

TEST_F(ReplayCli, GivesUpOnADataServerThatTakesTheConnectionAndNeverAnswers) {
    DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"),
                              QString::number(kStocks), QStringLiteral("--now"),
                              QStringLiteral("2025-07-01T09:03:30"), QStringLiteral("--fault"),
                              QStringLiteral("stall")});
    const test::ToolRun run = replay(
        {QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(server.port()),
         QStringLiteral("--date"), QStringLiteral("20250701"), QStringLiteral("--until"),
         QStringLiteral("09:01"), QStringLiteral("--speed"), QStringLiteral("0"), QStringLiteral("--json")});
    // A server that accepts the connection and stays silent ends the run with exit code 1 at the
    // first minute, before any line is printed.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("the data server at 127.0.0.1:") && run.err.contains("went away at 0900"))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

TEST_F(ReplayCli, RefusesBadArgumentsAndSourcesItCannotRead) {
    // A port nobody listens on.
    quint16 nobody = 0;
    {
        // Listening on port 0 takes a free port. The probe closes at the end of the block, so that
        // port has no listener when the tool tries it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        nobody = probe.serverPort();
    }
    const QString archive = m_archive.path();
    struct Case {
        QStringList arguments;
        const char* says;
    };
    const QString date = QStringLiteral("--date");
    const QString day = QStringLiteral("20250701");
    const QString from = QStringLiteral("--from");
    const QString until = QStringLiteral("--until");
    const QString speed = QStringLiteral("--speed");
    const QString source = QStringLiteral("--archive");
    // Each case pairs arguments with a fragment of the error. The cases cover a missing or doubled
    // source, malformed values, an impossible date, minutes outside 09:00 to 15:20, a start after
    // the end, an unknown flag, a flag without a value, an unreadable folder, a date with no files
    // and an unreachable server.
    const Case cases[] = {
        {{date, day}, "give exactly one of --server HOST:PORT and --archive DIR"},
        {{source, archive, QStringLiteral("--server"), QStringLiteral("127.0.0.1:5000"), date, day},
         "give exactly one of"},
        {{QStringLiteral("--server"), QStringLiteral("127.0.0.1"), date, day}, "--server wants HOST:PORT"},
        {{source, archive}, "--date wants YYYYMMDD"},
        {{source, archive, date, QStringLiteral("2025-07-01")}, "--date wants YYYYMMDD"},
        {{source, archive, date, QStringLiteral("20250231")}, "--date wants YYYYMMDD"},
        {{source, archive, date, day, from, QStringLiteral("9:00")}, "--from and --until want HH:MM"},
        {{source, archive, date, day, from, QStringLiteral("08:59")}, "the minutes run from 09:00 to 15:20"},
        {{source, archive, date, day, until, QStringLiteral("15:21")}, "the minutes run from 09:00 to 15:20"},
        {{source, archive, date, day, from, QStringLiteral("10:00"), until, QStringLiteral("09:59")},
         "--from not after --until"},
        {{source, archive, date, day, speed, QStringLiteral("-1")}, "--speed wants a whole number"},
        {{source, archive, date, day, speed, QStringLiteral("fast")}, "--speed wants a whole number"},
        {{source, archive, date, day, QStringLiteral("--loop")}, "unknown argument --loop"},
        {{source, archive, date}, "--date wants a value"},
        {{source, archive + QStringLiteral("/nowhere"), date, day}, "cannot read the archive folder"},
        {{source, archive, date, QStringLiteral("20250702")}, "holds no file of 20250702"},
        {{QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(nobody), date, day},
         "cannot reach the data server at 127.0.0.1:"},
        // The server is not even asked for a day the exchange was closed.
        {{QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(nobody), date,
          QStringLiteral("20260924")},
         "the exchange was closed on 20260924"},
    };
    // Every refusal exits with 1, names its reason on standard error and prints nothing on
    // standard output.
    for (const Case& c : cases) {
        const test::ToolRun run = replay(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.says;
        EXPECT_TRUE(run.err.contains(c.says)) << c.says << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.says << "\n" << run.out.toStdString();
    }
}

} // namespace
} // namespace vantorel
