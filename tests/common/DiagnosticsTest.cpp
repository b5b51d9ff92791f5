/*
 * Builds a program folder in a temporary directory, fills it with settings, layout, watch list, a
 * snapshot, a kept day and log-folder files, and has writeDiagnostics pack it into a gzip tar
 * bundle. The system tar tool then lists and extracts the bundle. The listing fixes which members
 * go in, and the extracted text shows that data files appear only as name-and-size lines, never
 * with their contents. A second call with an unwritable destination must throw an Error that names
 * that path.
 */
#include "common/Diagnostics.h"

#include "common/Error.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Creates the parent folder first, since a fresh ProgramFolder's subfolders do not exist yet in
// the temporary directory.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs the system tar, waits up to 30 seconds and returns only standard output; a tar error gives
// empty output, which the checks below then fail on.
QByteArray tar(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("tar"), arguments);
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

} // namespace

// The bundle holds the log, the crash reports and the member's settings, and
// only the names and sizes of the snapshot files and the days kept.
TEST(Diagnostics, HoldsTheLogAndSettingsAndOnlyTheNamesOfTheData) {
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    write(folder.settingsFile(), "[Login]\nId=demo01\n");
    write(folder.layoutFile(), "{}");
    write(folder.watchListFile(), "{\"stocks\":[]}");
    write(QDir(folder.dataFolder()).filePath(QStringLiteral("B20261211_0901.dat")), "SNAPSHOTBYTES");
    write(QDir(folder.archiveFolder()).filePath(QStringLiteral("20261210.vday")), "KEPTDAYBYTES");
    write(QDir(logFolder(folder)).filePath(QStringLiteral("vantorel-2026-12-11.log")), "a line\n");
    write(QDir(logFolder(folder)).filePath(QStringLiteral("crash-20261211-090000-7.txt")), "a report\n");
    // A log-folder file that is neither the log nor a crash report, and must stay out of the
    // bundle.
    write(QDir(logFolder(folder)).filePath(QStringLiteral("notes.txt")), "not the log's\n");
    const QString bundle = dir.filePath(QStringLiteral("out.tar.gz"));
    writeDiagnostics(folder, QStringLiteral("screen0: 1920x1080"), bundle);

    // "tzf" lists member names one per line; sorting makes the check independent of the order they
    // were added.
    QStringList members =
        QString::fromUtf8(tar({QStringLiteral("tzf"), bundle})).split(u'\n', Qt::SkipEmptyParts);
    members.sort();
    EXPECT_EQ(members, (QStringList{QStringLiteral("vantorel-diagnostics/about.txt"),
                                    QStringLiteral("vantorel-diagnostics/data-files.txt"),
                                    QStringLiteral("vantorel-diagnostics/days-kept.txt"),
                                    QStringLiteral("vantorel-diagnostics/layout.json"),
                                    QStringLiteral("vantorel-diagnostics/log/crash-20261211-090000-7.txt"),
                                    QStringLiteral("vantorel-diagnostics/log/vantorel-2026-12-11.log"),
                                    QStringLiteral("vantorel-diagnostics/settings.ini"),
                                    QStringLiteral("vantorel-diagnostics/watchlist.json")}));
    const QByteArray all = tar({QStringLiteral("xzOf"), bundle});
    EXPECT_FALSE(all.contains("SNAPSHOTBYTES"));
    EXPECT_FALSE(all.contains("KEPTDAYBYTES"));
    // Each data file is listed as its name, a tab and its byte count: "SNAPSHOTBYTES" is 13 bytes
    // and "KEPTDAYBYTES" is 12.
    EXPECT_TRUE(all.contains("B20261211_0901.dat\t13\n"));
    EXPECT_TRUE(all.contains("20261210.vday\t12\n"));
    EXPECT_TRUE(all.contains("screen0: 1920x1080"));
    EXPECT_TRUE(all.contains("[Login]\nId=demo01\n"));

    // A file it cannot write is named.
    try {
        writeDiagnostics(folder, {}, dir.filePath(QStringLiteral("no/such/folder/out.tar.gz")));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("no/such/folder/out.tar.gz"))) << e.text().toStdString();
    }
}
