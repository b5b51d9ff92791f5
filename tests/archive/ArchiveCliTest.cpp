/*
 * Runs the command-line tool as a separate process against a temporary folder holding two
 * synthetic days of snapshot files and a stray note. It checks the archive command's add, list and
 * extract, that replay and alerts print the same from the archive as from the plain folder, and
 * the errors for bad arguments and a damaged day. SetUp writes the files; each test adds them to
 * the archive first, then compares the tool's exit code, standard output lines and standard error
 * with the expected text, reading byte counts back through DayArchive.
 */
#include "archive/DayArchive.h"

#include "Envelope.h"
#include "SyntheticDay.h"
#include "snapshots/SnapshotFiles.h"
#include "support/QtPrinters.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace vantorel {
namespace {

using test::runTool;
using test::ToolRun;

// Two consecutive days, written 20250701 and 20250702 in the tool's arguments and output.
const QDate kDays[] = {QDate(2025, 7, 1), QDate(2025, 7, 2)};

class ArchiveCli : public ::testing::Test {
protected:
    // Two days of the synthetic day, 09:00 to 09:09, as `follow` leaves them,
    // and a note beside them.
    void SetUp() override {
        // 10 minutes, 2 sides and 2 days give 40 files, 20 a day, which is the "files":20 the
        // tests expect.
        QDir().mkpath(follow());
        for (const QDate& day : kDays)
            for (int m = 0; m < 10; ++m)
                for (const QChar side : {u'B', u'S'}) {
                    // slotStem names the minute's slot, and the buy or sell file name is built
                    // from it; each payload is written in its envelope encoding.
                    const QString stem = slotStem(QDateTime(day, QTime(9, m)));
                    write(QDir(follow()).filePath(side == u'B' ? buyFileName(stem) : sellFileName(stem)),
                          dataserver::encodeEnvelope(m_day.payload(side, day, m)));
                }
        // One file that is not a snapshot, so add has something to refuse; its line on standard
        // error is checked exactly.
        write(QDir(follow()).filePath(QStringLiteral("notes.txt")), "not a snapshot");
    }
    // ASSERT_TRUE in a void helper returns only from write; the file is closed when f goes out of
    // scope.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString follow() const { return QDir(m_dir.path()).filePath(QStringLiteral("follow")); }
    QString archive() const { return QDir(m_dir.path()).filePath(QStringLiteral("Archive")); }
    // Each run may take up to 60000 ms.
    static ToolRun cli(const QStringList& arguments) {
        return runTool(QStringLiteral("vantorel-cli"), arguments, 60000);
    }

    QTemporaryDir m_dir;
    // The same generator also gives the payload the replay test reads back to find the busiest
    // buy.
    dataserver::SyntheticDay m_day{150, 3};
};

TEST_F(ArchiveCli, AddsListsAndExtractsDaysInJson) {
    // --json appears after "archive" here, before it in the list call and last in the extract
    // call, so each position is exercised.
    const ToolRun added = cli({QStringLiteral("archive"), QStringLiteral("--json"),
                               QStringLiteral("--archive"), archive(), QStringLiteral("add"), follow()});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // Standard error must hold exactly the one refused file and nothing else.
    EXPECT_EQ(added.err, "ignored notes.txt: not a snapshot file\n");
    const QList<KeptDay> kept = DayArchive(archive()).keptDays();
    ASSERT_EQ(kept.size(), 2);
    const QList<QByteArray> addLines = test::outputLines(added.out);
    ASSERT_EQ(addLines.size(), 2);
    // The first day's line reports 20 files added of 20, with the byte count the archive itself
    // reports for that day.
    EXPECT_EQ(addLines[0], QStringLiteral(R"({"date":"20250701","added":20,"files":20,"bytes":%1})")
                               .arg(kept[0].bytes)
                               .toUtf8());

    const ToolRun listed = cli({QStringLiteral("--json"), QStringLiteral("archive"),
                                QStringLiteral("--archive"), archive(), QStringLiteral("list")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_EQ(
        test::outputLines(listed.out),
        (QList<QByteArray>{
            QStringLiteral(R"({"date":"20250701","files":20,"bytes":%1})").arg(kept[0].bytes).toUtf8(),
            QStringLiteral(R"({"date":"20250702","files":20,"bytes":%1})").arg(kept[1].bytes).toUtf8()}));

    const QString out = QDir(m_dir.path()).filePath(QStringLiteral("out"));
    const ToolRun extracted =
        cli({QStringLiteral("archive"), QStringLiteral("--archive"), archive(), QStringLiteral("extract"),
             QStringLiteral("--date"), QStringLiteral("20250702"), QStringLiteral("--out"), out,
             QStringLiteral("--json")});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err.toStdString();
    // Extract prints one line with the day and its file count.
    EXPECT_EQ(extracted.out, "{\"date\":\"20250702\",\"files\":20}\n");
    const QStringList names = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 20);
    // Every extracted file must match, byte for byte, the file of the same name in the folder it
    // was added from.
    for (const QString& name : names) {
        QFile a(QDir(out).filePath(name));
        QFile b(QDir(follow()).filePath(name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << name.toStdString();
    }

    // Added again: the same bytes are kept once.
    const ToolRun again = cli(
        {QStringLiteral("archive"), QStringLiteral("--archive"), archive(), QStringLiteral("add"), follow()});
    EXPECT_EQ(again.exitCode, 0);
    // After a second add of the same folder, the second day's stored byte count is unchanged.
    EXPECT_EQ(DayArchive(archive()).keptDays()[1].bytes, kept[1].bytes);
}

// replay and alerts read a kept day as they read the folder it came from.
TEST_F(ArchiveCli, ReplayAndAlertsReadAKeptDayAsTheFolder) {
    ASSERT_EQ(cli({QStringLiteral("archive"), QStringLiteral("--archive"), archive(), QStringLiteral("add"),
                   follow()})
                  .exitCode,
              0);
    const QString rules = QDir(m_dir.path()).filePath(QStringLiteral("watchlist.json"));
    // The busiest buy of the second day's 09:09: it enters the top ten.
    QByteArray busy;
    int most = -1;
    // mid(1) skips the payload's first line; only lines with exactly 4 comma-separated fields
    // count, and the one with the largest fourth field gives its second field as the code. Strict
    // > keeps the first of equal values.
    for (const QByteArray& line : m_day.payload(u'B', kDays[1], 9).split('\n').mid(1)) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 4 && fields[3].toInt() > most) {
            most = fields[3].toInt();
            busy = fields[1];
        }
    }
    // The rules file watches that one code with two rules: top10-buy, and sum-up with a value of
    // 2.
    write(rules, R"({"stocks":[{"code":")" + busy +
                     R"(","rules":[{"rule":"top10-buy"},{"rule":"sum-up","value":2}]}]})");
    QList<QByteArray> replays;
    QList<QByteArray> alerts;
    // The same replay and alerts commands run once on the plain folder and once on the archive,
    // and their outputs are compared.
    for (const QString& folder : {follow(), archive()}) {
        SCOPED_TRACE(folder.toStdString());
        const ToolRun replayed =
            cli({QStringLiteral("replay"), QStringLiteral("--json"), QStringLiteral("--archive"), folder,
                 QStringLiteral("--date"), QStringLiteral("20250701"), QStringLiteral("--until"),
                 QStringLiteral("09:12"), QStringLiteral("--speed"), QStringLiteral("0")});
        EXPECT_EQ(replayed.exitCode, 0) << replayed.err.toStdString();
        replays << replayed.out;
        const ToolRun alerted =
            cli({QStringLiteral("alerts"), QStringLiteral("--json"), QStringLiteral("--rules"), rules,
                 QStringLiteral("--archive"), folder, QStringLiteral("--date"), QStringLiteral("20250702")});
        EXPECT_EQ(alerted.exitCode, 0) << alerted.err.toStdString();
        alerts << alerted.out;
    }
    // The plain folder's replay must print 13 lines, so the comparison below is not between two
    // empty or broken runs.
    EXPECT_EQ(test::outputLines(replays[0]).size(), 13);
    EXPECT_EQ(replays[1], replays[0]);
    // Alerts must not be empty, for the same reason.
    EXPECT_FALSE(alerts[0].isEmpty());
    EXPECT_EQ(alerts[1], alerts[0]);
}

TEST_F(ArchiveCli, RefusesBadArgumentsAndNamesDamagedDays) {
    ASSERT_EQ(cli({QStringLiteral("archive"), QStringLiteral("--archive"), archive(), QStringLiteral("add"),
                   follow()})
                  .exitCode,
              0);
    // The second day's index, cut short.
    QFile index(QDir(archive()).filePath(DayArchive::indexFileName(kDays[1])));
    ASSERT_TRUE(index.open(QIODevice::ReadWrite));
    index.resize(index.size() / 2);
    index.close();
    const ToolRun listed = cli({QStringLiteral("archive"), QStringLiteral("--archive"), archive(),
                                QStringLiteral("list"), QStringLiteral("--json")});
    // list still exits with 0, prints only the undamaged day, and names the damaged one on
    // standard error.
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(test::outputLines(listed.out).size(), 1);
    EXPECT_TRUE(listed.err.startsWith("damaged 20250702: ")) << listed.err.toStdString();

    const QString out = QDir(m_dir.path()).filePath(QStringLiteral("out"));
    struct Case {
        const char* what;
        QStringList arguments;
        const char* says;
    };
    // Each case is run after "archive --archive <folder>", must exit with 1, and its standard
    // error must start with the given text; "no date" passes a date in the wrong form.
    const Case cases[] = {
        {"a damaged day",
         {QStringLiteral("extract"), QStringLiteral("--date"), QStringLiteral("20250702"),
          QStringLiteral("--out"), out},
         "20250702: "},
        {"a day not kept",
         {QStringLiteral("extract"), QStringLiteral("--date"), QStringLiteral("20250703"),
          QStringLiteral("--out"), out},
         "20250703: "},
        {"no date",
         {QStringLiteral("extract"), QStringLiteral("--date"), QStringLiteral("2025-07-01"),
          QStringLiteral("--out"), out},
         "vantorel-cli archive: --date wants YYYYMMDD"},
        {"no folder to add",
         {QStringLiteral("add"), QDir(m_dir.path()).filePath(QStringLiteral("none"))},
         "vantorel-cli archive: add wants a folder that exists"},
        {"no command", {}, "vantorel-cli archive: wants add, list or extract"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run =
            cli(QStringList{QStringLiteral("archive"), QStringLiteral("--archive"), archive()} + c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(c.says)) << run.err.toStdString();
    }
    // Replaying the damaged day also fails with 1 and says so on standard error.
    const ToolRun replayed =
        cli({QStringLiteral("replay"), QStringLiteral("--archive"), archive(), QStringLiteral("--date"),
             QStringLiteral("20250702"), QStringLiteral("--speed"), QStringLiteral("0")});
    EXPECT_EQ(replayed.exitCode, 1);
    EXPECT_TRUE(replayed.err.contains("damaged")) << replayed.err.toStdString();
}

} // namespace
} // namespace vantorel
