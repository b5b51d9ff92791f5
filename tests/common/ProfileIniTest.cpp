/*
 * Tests reading, writing and removing one key in an INI-style settings file, in a fresh temporary
 * folder for each test. Writes keep every untouched line's bytes, the file's line endings and its
 * encoding, and put the value in double quotes. Reads match section and key in any case, trim
 * blanks and strip the quotes. writeProfileString returns false for a value it refuses, and throws
 * Error when the file cannot be read or written.
 */
#include "common/ProfileIni.h"
#include "common/Error.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vantorel {
namespace {

const QString kSection = QStringLiteral("UserSettings");
const QString kKey = QStringLiteral("UserID");

class ProfileIni : public ::testing::Test {
protected:
    QString path() const { return QDir(m_dir.path()).filePath(QStringLiteral("settings.ini")); }

    void writeRaw(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A missing or unreadable file reads as empty bytes.
    QByteArray readRaw() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

#ifdef Q_OS_UNIX
// While it lives, this thread obeys file permissions even as root (the suite
// runs as root in CI), so that a file can be made unreadable.
class FilePermissionsObeyed {
public:
    // Linux capability version 3 uses two data structs, which are saved here for restoring. If
    // capget fails, nothing is lowered and the destructor does nothing.
    FilePermissionsObeyed() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // Clearing these two effective bits takes away root's bypass of read, write and search
        // checks, so file permission bits apply to this thread.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    // Restores the saved capabilities only if lowering them succeeded.
    ~FilePermissionsObeyed() {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};
#endif

TEST_F(ProfileIni, AnyLatin1IdRoundTripsExactly) {
    const QString ids[] = {
        QStringLiteral("member01"),  QStringLiteral("a,b,c"),       QStringLiteral("x;y#z"),
        QStringLiteral("k=v=w"),     QStringLiteral("\"quoted\""),  QStringLiteral("'single'"),
        QStringLiteral("  lead"),    QStringLiteral("trail  "),     QStringLiteral(" "),
        QStringLiteral("[sect]"),    QStringLiteral("éÿ©±\u00A0ß"), QStringLiteral("\\back\\"),
        QStringLiteral("tab\there"),
    };
    // Each value must read back exactly, including commas, semicolons, equals signs, quotes,
    // brackets, backslashes, tabs and blanks at either end; the quotes around written values keep
    // these intact.
    for (const QString& id : ids) {
        EXPECT_TRUE(writeProfileString(path(), kSection, kKey, id)) << id.toStdString();
        EXPECT_EQ(readProfileString(path(), kSection, kKey, QStringLiteral("?")), id) << id.toStdString();
    }
    // A line break would read back cut short ("ab" for "ab\ncd"): refused, and the
    // file keeps its bytes and the ID saved before.
    writeProfileString(path(), kSection, kKey, QStringLiteral("member01"));
    const QByteArray before = readRaw();
    const QString refused[] = {QStringLiteral("ab\ncd"), QStringLiteral("ab\r\ncd"), QStringLiteral("ab\rcd"),
                               QStringLiteral("ab\n"), QStringLiteral("\r")};
    // Any CR or LF makes the call return false before the file is touched.
    for (const QString& id : refused) {
        EXPECT_FALSE(writeProfileString(path(), kSection, kKey, id)) << id.toStdString();
        EXPECT_EQ(readRaw(), before) << id.toStdString();
        EXPECT_EQ(readProfileString(path(), kSection, kKey, QStringLiteral("?")), QStringLiteral("member01"));
    }
}

TEST_F(ProfileIni, ReadsFilesWrittenByOtherPrograms) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString expected;
    };
    // The reader accepts CR LF or LF, any case of section and key, blanks around an unquoted value
    // and a leading UTF-8 byte-order mark. Bytes that are not UTF-8 are read as Latin-1. A key
    // found only in another section, or not at all, gives the default.
    const Case cases[] = {
        {"CR LF, unquoted", "[UserSettings]\r\nUserID=member01\r\n", QStringLiteral("member01")},
        {"other case, blanks round the value", "[usersettings]\r\n  userid =  member01  \r\n",
         QStringLiteral("member01")},
        {"quoted with blanks inside", "[UserSettings]\nUserID=\" a b \"\n", QStringLiteral(" a b ")},
        {"BOM and other sections", "\xEF\xBB\xBF[Other]\nUserID=no\n[UserSettings]\nUserID=yes\n",
         QStringLiteral("yes")},
        {"Latin-1 bytes, not UTF-8", "[UserSettings]\r\nUserID=caf\xE9\r\n", QStringLiteral("café")},
        {"key in another section only", "[Other]\nUserID=no\n", QStringLiteral("?")},
        {"section without the key", "[UserSettings]\nOther=1\n", QStringLiteral("?")},
        {"empty file", "", QStringLiteral("?")},
    };
    for (const Case& c : cases) {
        writeRaw(c.bytes);
        EXPECT_EQ(readProfileString(path(), kSection, kKey, QStringLiteral("?")), c.expected) << c.what;
    }
    // A missing file also gives the default rather than an error.
    EXPECT_EQ(readProfileString(path() + QStringLiteral(".missing"), kSection, kKey, QStringLiteral("?")),
              QStringLiteral("?"));
}

TEST_F(ProfileIni, WritingAndRemovingKeepTheRestOfTheFile) {
    writeRaw("[Other]\r\nA=1\r\n\r\n[UserSettings]\r\nUserID=old\r\nKeep=2\r\n");
    writeProfileString(path(), kSection, kKey, QStringLiteral("new"));
    // Only the UserID line changes, gaining quotes; the other section, the blank line and Keep
    // keep their CR LF bytes.
    EXPECT_EQ(readRaw(), QByteArray("[Other]\r\nA=1\r\n\r\n[UserSettings]\r\nUserID=\"new\"\r\nKeep=2\r\n"));

    EXPECT_NO_THROW(removeProfileKey(path(), kSection, kKey));
    EXPECT_EQ(readRaw(), QByteArray("[Other]\r\nA=1\r\n\r\n[UserSettings]\r\nKeep=2\r\n"));
    EXPECT_EQ(readProfileString(path(), kSection, kKey, QStringLiteral("?")), QStringLiteral("?"));

    // A missing section is added at the end.
    writeRaw("[Other]\nA=1\n");
    writeProfileString(path(), kSection, kKey, QStringLiteral("id"));
    // The appended section follows the file's LF endings.
    EXPECT_EQ(readRaw(), QByteArray("[Other]\nA=1\n[UserSettings]\nUserID=\"id\"\n"));
}

TEST_F(ProfileIni, CreatesTheFileAndReportsAWriteFailure) {
    writeProfileString(path(), kSection, kKey, QStringLiteral("id"));
    // A newly created file is written with CR LF endings.
    EXPECT_EQ(readRaw(), QByteArray("[UserSettings]\r\nUserID=\"id\"\r\n"));

    const QString unwritable = QDir(m_dir.path()).filePath(QStringLiteral("no-such-folder/settings.ini"));
    try {
        writeProfileString(unwritable, kSection, kKey, QStringLiteral("id"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("설정 파일에 쓸 수 없습니다: %1 (폴더가 없습니다)").arg(unwritable));
    }
    // Removing a key from a file that does not exist is not an error.
    EXPECT_NO_THROW(removeProfileKey(unwritable, kSection, kKey)); // nothing to remove
}

#ifdef Q_OS_UNIX
TEST_F(ProfileIni, AFileThatCannotBeReadIsNeverOverwritten) {
    const QByteArray before = "[Other]\r\nA=1\r\n[UserSettings]\r\nUserID=\"old\"\r\n";
    writeRaw(before);
    // With only the owner's write permission, the file cannot be opened for reading once the
    // capabilities are lowered.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::WriteOwner));
    {
        FilePermissionsObeyed obeyed;
        ASSERT_FALSE(QFile(path()).open(QIODevice::ReadOnly)) << "the file is still readable";
        EXPECT_EQ(readProfileString(path(), kSection, kKey, QStringLiteral("?")), QStringLiteral("?"));
        try {
            writeProfileString(path(), kSection, kKey, QStringLiteral("new"));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.text(),
                      QStringLiteral("설정 파일을 읽을 수 없어 쓰지 않습니다: %1 (읽기 권한이 없습니다)")
                          .arg(path()));
        }
        // Removal also refuses to rewrite a file it could not read, so once permissions are
        // restored the bytes are unchanged.
        EXPECT_THROW(removeProfileKey(path(), kSection, kKey), Error);
    }
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readRaw(), before);
}
#endif

TEST_F(ProfileIni, LinesNotChangedKeepTheirBytesAndEncoding) {
    // Code page 949 text of another program, mixed line endings, no final one.
    const QByteArray other = "[\xC7\xD1\xB1\xDB]\r\nName=\xB1\xE8\n";
    writeRaw(other + "[UserSettings]\r\nUserID=old\r\nKeep=\xFF");
    writeProfileString(path(), kSection, kKey, QStringLiteral("caf\u00E9"));
    // A file that is not UTF-8 gets the value in Latin-1, with é as one byte, while the other
    // section's bytes and Keep's lone byte stay untouched.
    EXPECT_EQ(readRaw(), other + "[UserSettings]\r\nUserID=\"caf\xE9\"\r\nKeep=\xFF");
    EXPECT_EQ(readProfileString(path(), kSection, kKey, QString()), QStringLiteral("caf\u00E9"));

    // A key added after a last line without an ending gives that line one.
    writeProfileString(path(), kSection, QStringLiteral("New"), QStringLiteral("1"));
    EXPECT_EQ(readRaw(), other + "[UserSettings]\r\nUserID=\"caf\xE9\"\r\nKeep=\xFF\r\nNew=\"1\"\r\n");
    removeProfileKey(path(), kSection, kKey);
    EXPECT_EQ(readRaw(), other + "[UserSettings]\r\nKeep=\xFF\r\nNew=\"1\"\r\n");

    // Text the file's encoding cannot hold is refused, not written half.
    EXPECT_THROW(writeProfileString(path(), kSection, kKey, QStringLiteral("\uD55C")), Error);
    EXPECT_EQ(readRaw(), other + "[UserSettings]\r\nKeep=\xFF\r\nNew=\"1\"\r\n");

    // A UTF-8 file with a byte-order mark keeps it.
    writeRaw("\xEF\xBB\xBF[UserSettings]\nUserID=a\n");
    writeProfileString(path(), kSection, kKey, QStringLiteral("\uD55C"));
    // With a byte-order mark the file is UTF-8, so the same Hangul is written as its three UTF-8
    // bytes.
    EXPECT_EQ(readRaw(), QByteArray("\xEF\xBB\xBF[UserSettings]\nUserID=\"\xED\x95\x9C\"\n"));
}

} // namespace
} // namespace vantorel
