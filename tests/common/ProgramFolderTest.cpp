/*
 * Checks where the program keeps its settings, layout, watch list, lock file and data. In portable
 * mode they sit beside the executable; otherwise they go to the user's config and data folders.
 * Each parameterized case builds a small tree in a temporary folder, with an install marker and
 * optionally an empty settings.ini in bin. It passes bin and the two user folders to
 * ProgramFolder::choose, compares every path the result reports, then calls create() to see which
 * folders appear. A second test makes create() fail by putting a plain file where a folder must
 * go, and checks that the error names both paths.
 */
#include "common/ProgramFolder.h"
#include "common/Error.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vantorel {
namespace {

// An executable's folder (bin), maybe installed (with its share folder beside
// it on Linux, under Program Files on Windows) and a settings.ini in it, and the
// user's locations elsewhere.
struct FolderCase {
    // Becomes the case's test name through the instantiation's name generator, and is what PrintTo
    // shows.
    const char* name;
    bool installed;
    bool settingsFile; // bin/settings.ini exists
    // The expected answer. Across the four cases it is false only when installed without a
    // settings.ini, so a settings file beside the program outweighs installation.
    bool portable;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramFolderRule : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ProgramFolderRule, KeepsEverythingBesideTheProgramOnlyInThePortableMode) {
    const FolderCase& c = GetParam();
    QTemporaryDir root;
    const QDir top(root.path());
#ifdef Q_OS_WIN
    const QString programFiles = top.filePath(QStringLiteral("Program Files"));
    // Points the Program Files location at the temporary tree, so the installed case's bin lies
    // under the folder this variable names.
    qputenv("ProgramW6432", QDir::toNativeSeparators(programFiles).toLocal8Bit());
    const QString bin = c.installed ? QDir(programFiles).filePath(QStringLiteral("Vantorel"))
                                    : top.filePath(QStringLiteral("bin"));
    const QString installedFiles = bin;
#else
    const QString bin = top.filePath(QStringLiteral("usr/bin"));
    // In this layout, installation is marked by share/vantorel next to the bin folder's parent. It
    // is made only in installed cases.
    const QString installedFiles = top.filePath(QStringLiteral("usr/share/vantorel"));
    if (c.installed) {
        ASSERT_TRUE(QDir().mkpath(installedFiles));
    }
#endif
    ASSERT_TRUE(QDir().mkpath(bin));
    if (c.settingsFile) {
        QFile settings(QDir(bin).filePath(QStringLiteral("settings.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    }
    const QString config = top.filePath(QStringLiteral("home/.config/Vantorel"));
    const QString data = top.filePath(QStringLiteral("home/.local/share/Vantorel"));

    const ProgramFolder folder = ProgramFolder::choose(bin, config, data);
    EXPECT_EQ(folder.isPortable(), c.portable);
    // Non-portable cases expect config paths under config and data under data. For example,
    // InstalledInAWritableFolder expects home/.config/Vantorel/settings.ini.
    const QString configHome = c.portable ? bin : config;
    const QString dataHome = c.portable ? bin : data;
    EXPECT_EQ(folder.settingsFile(), configHome + QStringLiteral("/settings.ini"));
    EXPECT_EQ(folder.layoutFile(), configHome + QStringLiteral("/layout.json"));
    EXPECT_EQ(folder.watchListFile(), configHome + QStringLiteral("/watchlist.json"));
    EXPECT_EQ(folder.lockFile(), configHome + QStringLiteral("/vantorel.lock"));
    EXPECT_EQ(folder.dataLocation(), dataHome);
    EXPECT_EQ(folder.dataFolder(), dataHome + QStringLiteral("/Data"));
    // Only a non-portable installed program reports its installed files folder. Every other case
    // reports bin itself.
    EXPECT_EQ(folder.programFiles(), c.installed && !c.portable ? installedFiles : bin);

    folder.create();
    EXPECT_TRUE(QFileInfo(configHome).isDir());
    EXPECT_TRUE(QFileInfo(folder.dataFolder()).isDir());
    // Nothing made beside an installed program.
    if (!c.portable) {
        // An empty listing of bin shows that create() made neither settings nor a Data folder
        // there.
        EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(, ProgramFolderRule,
                         ::testing::Values(
                             // A build tree, or a copy unpacked into the member's own folder.
                             FolderCase{"WritableFolder", false, false, true},
                             // Root may write /usr/bin, an administrator Program Files; an
                             // installed program still uses the user's folders.
                             FolderCase{"InstalledInAWritableFolder", true, false, false},
                             FolderCase{"InstalledWithSettingsBesideIt", true, true, true},
                             FolderCase{"SettingsBesideIt", false, true, true}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ProgramFolder, SaysWhichFolderCannotBeMade) {
    QTemporaryDir root;
    // A plain file named config makes config/Vantorel impossible to create as a folder.
    const QString blocker = QDir(root.path()).filePath(QStringLiteral("config"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // With this layout, share/vantorel beside root/bin marks the program as installed. Since bin
    // holds no settings.ini, the user folders are chosen and create() must try config/Vantorel.
    ASSERT_TRUE(QDir().mkpath(QDir(root.path()).filePath(QStringLiteral("share/vantorel"))));
    const ProgramFolder folder = ProgramFolder::choose(QDir(root.path()).filePath(QStringLiteral("bin")),
                                                       QDir(blocker).filePath(QStringLiteral("Vantorel")),
                                                       QDir(root.path()).filePath(QStringLiteral("data")));
    try {
        folder.create();
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message puts the folder that could not be made in %1 and the file standing in its
        // way in %2.
        EXPECT_EQ(e.text(), QStringLiteral("폴더를 만들 수 없습니다: %1 (폴더 자리에 파일이 있습니다: %2)")
                                .arg(QDir(blocker).filePath(QStringLiteral("Vantorel")), blocker));
    }
}

} // namespace
} // namespace vantorel
