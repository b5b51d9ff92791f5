// The member's package, as CTest's package.build fixture made it from this
// build: Debian's checks, what it holds, and the unpacked program run as an
// unprivileged user against the suite's member database and a data server.

#include "DataServerProcess.h"
#include "common/ProfileIni.h"
#include "log/LogWriter.h"
#include "support/DrivenProgram.h"
#include "support/MemberDb.h"
#include "support/ToolProcess.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {
namespace {

// nobody and nogroup on Debian: a user who owns nothing of the program.
constexpr uid_t kMemberUid = 65534;
constexpr gid_t kMemberGid = 65534;
const QString kManualName = QStringLiteral("모르윅 프로그램 매뉴얼.pdf");

// exitCode stays -1 when the process did not end normally, for example when it crashed or was
// killed after the timeout.
struct CommandRun {
    int exitCode = -1;
    QString out;
};

// Waits up to 120000 ms (two minutes). On a timeout it kills the process and waits again, so the
// QProcess is not destroyed while its process still runs. The kill ends in a crash exit, which is
// reported as -1.
CommandRun run(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    // The two streams are merged so that one readAll gives both for the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// The same, as the member: the environment is only the one given.
QStringList asMember(const QStringList& command) {
    // Builds setpriv's arguments, so {program, "--version"} becomes "--reuid=65534 --regid=65534
    // --clear-groups -- program --version". Clearing the groups drops the runner's extra groups,
    // so only the member's own rights apply, and "--" keeps setpriv from reading the program's
    // options as its own.
    return QStringList{QStringLiteral("--reuid=%1").arg(kMemberUid),
                       QStringLiteral("--regid=%1").arg(kMemberGid), QStringLiteral("--clear-groups"),
                       QStringLiteral("--")} +
           command;
}

QString packageFile() {
    // The package is expected in the build tree's test-package folder.
    const QDir dir(QStringLiteral(VANTOREL_BINARY_DIR "/test-package"));
    const QStringList debs = dir.entryList({QStringLiteral("vantorel_*_amd64.deb")}, QDir::Files);
    // Returns empty both when no package and when more than one package matches, so the test never
    // picks one of several at random.
    return debs.size() == 1 ? dir.filePath(debs.first()) : QString();
}

// Every file and folder under `root`, relative to it.
QStringList everythingUnder(const QString& root) {
    QStringList paths;
    // Hidden and System are added so that dotfiles and special files are listed as well. The sort
    // lets two listings be compared whatever order the iterator walked in.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

void giveToMember(const QString& path) {
    // encodeName gives the path in the local 8-bit encoding that chown takes. The call fails
    // unless the test may change file owners.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kMemberUid, kMemberGid), 0) << path.toStdString();
}

// A temporary folder that the member may enter, with the package unpacked in it.
class Unpacked {
public:
    Unpacked() {
        // QTemporaryDir makes its folder readable by its owner only. Opening it to group and
        // others lets the member walk down to the unpacked files.
        QFile::setPermissions(m_top.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                QFile::ExeGroup);
        // dpkg-deb -x only extracts the files, with no install and no maintainer scripts, under
        // root() below the temporary folder.
        const CommandRun unpack =
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), packageFile(), root()});
        // The constructor cannot stop the test, so it records the failure, and later checks fail
        // on the missing files.
        EXPECT_EQ(unpack.exitCode, 0) << unpack.out.toStdString();
    }
    QString root() const { return path(QStringLiteral("root")); }
    QString path(const QString& relative) const { return QDir(m_top.path()).filePath(relative); }
    QString bin() const { return path(QStringLiteral("root/usr/bin")); }

private:
    // Removed with all its contents when the Unpacked object goes out of scope.
    QTemporaryDir m_top;
};

TEST(Package, PassesDebiansChecksAndHoldsTheMembersProgramOnly) {
    const QString deb = packageFile();
    ASSERT_FALSE(deb.isEmpty()) << "no package in test-package";
    // With --fail-on error only lintian's errors fail the run; its warnings appear only in the
    // printed output.
    const CommandRun lintian =
        run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), deb});
    EXPECT_EQ(lintian.exitCode, 0) << lintian.out.toStdString();

    Unpacked unpacked;
    const QString share = unpacked.path(QStringLiteral("root/usr/share"));
    const CommandRun desktop =
        run(QStringLiteral("desktop-file-validate"),
            {QDir(share).filePath(QStringLiteral("applications/com.morwick.Vantorel.desktop"))});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out.toStdString();
    const CommandRun metainfo =
        run(QStringLiteral("appstreamcli"),
            {QStringLiteral("validate"), QStringLiteral("--no-net"),
             QDir(share).filePath(QStringLiteral("metainfo/com.morwick.Vantorel.metainfo.xml"))});
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.out.toStdString();

    // usr/bin must hold exactly these two files, with no settings.ini or helper beside them.
    EXPECT_EQ(QDir(unpacked.bin()).entryList(QDir::Files),
              (QStringList{QStringLiteral("vantorel"), QStringLiteral("vantorel-cli")}));
    const QStringList files = everythingUnder(unpacked.root());
    for (const QString& expected :
         {QStringLiteral("usr/share/vantorel/") + kManualName,
          QStringLiteral("usr/share/icons/hicolor/scalable/apps/com.morwick.Vantorel.svg"),
          QStringLiteral("usr/share/icons/hicolor/48x48/apps/com.morwick.Vantorel.png"),
          QStringLiteral("usr/share/icons/hicolor/128x128/apps/com.morwick.Vantorel.png"),
          QStringLiteral("usr/share/icons/hicolor/256x256/apps/com.morwick.Vantorel.png"),
          QStringLiteral("usr/share/man/man1/vantorel.1.gz"),
          QStringLiteral("usr/share/man/man1/vantorel-cli.1.gz"),
          QStringLiteral("usr/share/doc/vantorel/copyright")})
        EXPECT_TRUE(files.contains(expected)) << expected.toStdString();

    // Without a display, as the member.
    QProcessEnvironment bare;
    // The environment holds only PATH, with no display, HOME or XDG variables, so --version and
    // --help must work without a display.
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const QString program = QDir(unpacked.bin()).filePath(QStringLiteral("vantorel"));
    const CommandRun version =
        run(QStringLiteral("setpriv"), asMember({program, QStringLiteral("--version")}), bare);
    EXPECT_EQ(version.exitCode, 0);
    // The expected text is built from the version the build defines.
    EXPECT_EQ(version.out, QStringLiteral("vantorel " VANTOREL_VERSION "\n"));
    const CommandRun help =
        run(QStringLiteral("setpriv"), asMember({program, QStringLiteral("--help")}), bare);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("사용법: vantorel"))) << help.out.toStdString();
}

struct RunCase {
    const char* name;
    bool portable; // a settings.ini beside the program, in a folder the member owns
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class PackagedProgram : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override {
        // Cleared before each case, so both cases start with only the one customer demo01.
        m_db.clear();
        m_db.addCustomer(QStringLiteral("demo01"), QStringLiteral("1234"));
    }
    test::MemberDb m_db;
};

TEST_P(PackagedProgram, SignsInAndKeepsTheMembersFilesInTheMembersFolders) {
    const RunCase& c = GetParam();
    Unpacked unpacked;
    // The driver runs the program's code from the program's folder.
    const QString driver = QDir(unpacked.bin()).filePath(QStringLiteral("program_driver"));
    // The copy in usr/bin makes the program folder the unpacked usr/bin, which is what decides
    // where files go.
    ASSERT_TRUE(QFile::copy(test::toolPath(QStringLiteral("program_driver")), driver));
    // An empty settings.ini beside the program selects portable mode. The folder and the file are
    // given to the member so the program can write there.
    if (c.portable) {
        QFile settings(QDir(unpacked.bin()).filePath(QStringLiteral("settings.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.close();
        giveToMember(unpacked.bin());
        giveToMember(settings.fileName());
    }
    // Taken before the run, to be compared with the listing made after it.
    const QStringList before = everythingUnder(unpacked.root());

    const QString home = unpacked.path(QStringLiteral("home"));
    const QString config = QDir(home).filePath(QStringLiteral("config"));
    const QString data = QDir(home).filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(home));
    // Only home is made and given to the member; config, data and cache must be created by the
    // program itself.
    giveToMember(home);
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home).filePath(QStringLiteral("cache")));
    const QString databaseFile = unpacked.path(QStringLiteral("database"));
    {
        QFile file(databaseFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One settings line per text line, in Latin-1, as the driver reads the file back with
        // fromLatin1.
        file.write(m_db.appSettings().join(QLatin1Char('\n')).toLatin1());
    }

    // Started before the program so that its port can be passed on.
    dataserver::DataServerProcess server({QStringLiteral("--synthetic"), QStringLiteral("--stocks"),
                                          QStringLiteral("20"), QStringLiteral("--now"),
                                          QStringLiteral("2025-07-01T15:30:00")});
    test::DrivenProgram program(
        QStringLiteral("setpriv"),
        asMember({driver, QStringLiteral("--database"), databaseFile, QStringLiteral("--data-port"),
                  QString::number(server.port()), QStringLiteral("--now"),
                  QStringLiteral("2025-07-01T09:30:05"), QStringLiteral("--sign-in"),
                  QStringLiteral("demo01"), QStringLiteral("1234")}),
        env);
    ASSERT_TRUE(program.waitFor(QStringLiteral("signed-in")));
    QString fetched;
    // Fills fetched with the path the driver reports.
    ASSERT_TRUE(program.waitFor(QStringLiteral("fetched "), &fetched));

    const QString configFolder =
        c.portable ? unpacked.bin() : QDir(config).filePath(QStringLiteral("Vantorel"));
    const QString dataFolder = c.portable ? QDir(unpacked.bin()).filePath(QStringLiteral("Data"))
                                          : QDir(data).filePath(QStringLiteral("Vantorel/Data"));
    // The first snapshot must land in this mode's data folder.
    EXPECT_EQ(QFileInfo(fetched).absolutePath(), dataFolder);
    const QString settings = QDir(configFolder).filePath(QStringLiteral("settings.ini"));
    EXPECT_EQ(readProfileString(settings, QStringLiteral("UserSettings"), QStringLiteral("UserID"), {}),
              QStringLiteral("demo01"));
    // The member owning settings.ini shows that the program, running as the member, wrote it.
    EXPECT_EQ(QFileInfo(settings).ownerId(), kMemberUid);
    // The lock file is checked while the program is still running.
    EXPECT_TRUE(QFileInfo::exists(QDir(configFolder).filePath(QStringLiteral("vantorel.lock"))));

    program.command("close");
    EXPECT_EQ(program.finish(), 0);
    // layout.json is checked only after the program has finished.
    EXPECT_TRUE(QFileInfo::exists(QDir(configFolder).filePath(QStringLiteral("layout.json"))));
    // After closing, the data folder must hold no files.
    EXPECT_EQ(QDir(dataFolder).entryList(QDir::Files), QStringList());
    // The run's log, beside Data in the member's folders or beside the program.
    EXPECT_TRUE(QFileInfo::exists(
        QDir(dataFolder).filePath(QStringLiteral("../log/") + LogWriter::fileName(QDate::currentDate()))));

    QStringList made = everythingUnder(unpacked.root());
    // removeOne takes out one entry for each earlier path, so made is left with only what the run
    // created under root.
    for (const QString& path : before)
        made.removeOne(path);
    if (c.portable) {
        // In portable mode nothing may be written to the XDG folders.
        EXPECT_FALSE(QFileInfo::exists(QDir(config).filePath(QStringLiteral("Vantorel"))));
        EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("Vantorel"))));
        // The day's log stands beside Data too.
        EXPECT_EQ(made,
                  (QStringList{QStringLiteral("usr/bin/Data"), QStringLiteral("usr/bin/layout.json"),
                               QStringLiteral("usr/bin/log"),
                               QStringLiteral("usr/bin/log/") + LogWriter::fileName(QDate::currentDate())}));
    } else {
        // Installed, the program must leave the unpacked tree exactly as it was.
        EXPECT_EQ(made, QStringList()) << "written beside the program";
    }
}

// The empty prefix and the name lambda make the tests end in /Installed and /Portable.
INSTANTIATE_TEST_SUITE_P(, PackagedProgram,
                         ::testing::Values(RunCase{"Installed", false}, RunCase{"Portable", true}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace vantorel
