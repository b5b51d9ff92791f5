/*
 * Runs the command-line fetch against a synthetic data server three times, with no log option,
 * with --verbose and with --log, and checks that the transfer's connect, store and refusal lines
 * reach standard error or the log file exactly as each case says.
 */
#include "DataServerProcess.h"
#include "support/ToolProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel;

// vantorel-cli writes the program's log lines to standard error with
// --verbose and to a file with --log; without them, none of its own.
TEST(CliLog, VerboseAndLogFileCarryTheTransfersLines) {
    // The server's clock stands at 10:05:30, so the 09:01 file exists and the 11:00 file is not
    // yet published.
    dataserver::DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"),
                                          QStringLiteral("20"), QStringLiteral("--now"),
                                          QStringLiteral("2025-07-01T10:05:30")});
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.port());
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("cli.log"));
    struct Case {
        QStringList options;
        bool toStandardError;
        bool toFile;
    };
    for (const Case& c : {Case{{}, false, false}, Case{{QStringLiteral("--verbose")}, true, false},
                          Case{{QStringLiteral("--log"), logFile}, false, true}}) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        // Removed before each run so that the file read afterwards can only be this run's.
        QFile::remove(logFile);
        const auto run = test::runTool(
            QStringLiteral("vantorel-cli"),
            c.options + QStringList{QStringLiteral("fetch"), QStringLiteral("--server"), address,
                                    QStringLiteral("--out"), dir.path(), QStringLiteral("B20250701_0901.dat"),
                                    QStringLiteral("B20250701_1100.dat")});
        // One of the two requested files is refused, so the whole fetch exits with 1 even though
        // the other is stored.
        EXPECT_EQ(run.exitCode, 1);
        QFile file(logFile);
        // A case that writes no file reads as empty, so each line is expected to be absent from
        // it.
        const QByteArray written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        for (const QByteArray& line :
             {QByteArray(" info vantorel.transfer: connected to 127.0.0.1 ") +
                  QByteArray::number(server.port()),
              QByteArray(" info vantorel.transfer: B20250701_0901.dat stored "),
              // The data server's "not yet", with the file it refused.
              QByteArray(" info vantorel.transfer: B20250701_1100.dat refused by the server: it answered "
                         "\"[ERRO]\", it has no such file (yet)")}) {
            EXPECT_EQ(run.err.contains(line), c.toStandardError) << run.err.toStdString();
            EXPECT_EQ(written.contains(line), c.toFile) << written.toStdString();
        }
        // This summary is on standard error in every case, so it is the tool's own output, not a
        // log line.
        EXPECT_TRUE(run.err.contains("not stored: B20250701_1100.dat (error)"));
    }
}
