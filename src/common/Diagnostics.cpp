/*
 * Packs a member's diagnostics into one gzip-compressed tar archive through libarchive. Bundle
 * opens the file when it is built, add writes each entry under the folder vantorel-diagnostics/,
 * and close ends the archive; any libarchive failure throws Error naming the file.
 * writeDiagnostics builds about.txt with secrets scrubbed from it, then adds the log days, crash
 * reports, the three settings files and two listings, and closes. The archive handle is freed when
 * Bundle goes out of scope, even when a step throws.
 */
#include "common/Diagnostics.h"

#include "common/Error.h"
#include "common/ProgramFolder.h"
#include "log/LogSecrets.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace vantorel {

namespace {

// Read at most this much of any one file: a log day is capped well below it.
constexpr qint64 kLargestMember = 64LL * 1024 * 1024;

// The deleter frees the write handle; since m_archive is built before the constructor's body runs,
// a throw from fail() there still releases it.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};

class Bundle {
public:
    explicit Bundle(const QString& file)
        : m_file(file)
        , m_archive(archive_write_new()) {
        // Compression and format are chosen before the file is opened, as libarchive takes them
        // only then.
        archive_write_add_filter_gzip(m_archive.get());
        archive_write_set_format_pax_restricted(m_archive.get());
        // QFile::encodeName gives the path in the local 8-bit form that libarchive's filename call
        // takes.
        if (archive_write_open_filename(m_archive.get(), QFile::encodeName(file).constData()) != ARCHIVE_OK)
            fail();
    }

    // Each entry's header states the size of bytes up front, so the data written must be all of
    // bytes; the time stamp is when the bundle is made, not the source file's.
    void add(const QString& name, const QByteArray& bytes) {
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                                  archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(),
                                        (QStringLiteral("vantorel-diagnostics/") + name).toUtf8());
        archive_entry_set_size(entry.get(), bytes.size());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_mtime(entry.get(), QDateTime::currentSecsSinceEpoch(), 0);
        if (archive_write_header(m_archive.get(), entry.get()) != ARCHIVE_OK ||
            archive_write_data(m_archive.get(), bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
            fail();
    }

    // A file of the member's folders, when it is there.
    void addFile(const QString& name, const QString& path) {
        QFile file(path);
        // A file that is missing or cannot be opened is left out without an error.
        if (!file.open(QIODevice::ReadOnly))
            return;
        // A file longer than kLargestMember goes in cut to its first 64 MiB; the entry's size is
        // what was read, so header and data still agree.
        add(name, file.read(kLargestMember));
    }

    void close() {
        if (archive_write_close(m_archive.get()) != ARCHIVE_OK)
            fail();
    }

private:
    // The message quotes the file and libarchive's last error for this handle.
    [[noreturn]] void fail() {
        throw Error(QStringLiteral("진단 파일을 쓰지 못했습니다: %1 (%2)")
                        .arg(m_file, QString::fromLocal8Bit(archive_error_string(m_archive.get()))));
    }

    QString m_file;
    std::unique_ptr<archive, ArchiveCloser> m_archive;
};

// Names and sizes, one a line, of the files under a folder.
QByteArray listing(const QString& folder) {
    // Each line is the path relative to folder, a tab and the size in bytes; a missing or empty
    // folder gives empty text.
    QByteArray text;
    // Hidden files count too, and subfolders are walked; folders themselves get no line.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList lines;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        lines
            << QStringLiteral("%1\t%2").arg(QDir(folder).relativeFilePath(info.filePath())).arg(info.size());
    }
    // Sorted, so that the listing does not follow the file system's order of iteration.
    lines.sort();
    for (const QString& line : std::as_const(lines))
        text += line.toUtf8() + '\n';
    return text;
}

} // namespace

QString logFolder(const ProgramFolder& folder) {
    return QDir(folder.dataLocation()).filePath(QStringLiteral("log"));
}

void writeDiagnostics(const ProgramFolder& folder, const QString& screens, const QString& file) {
    Bundle bundle(file);
    const QString about =
        QStringLiteral(
            "vantorel %1\nQt %2 (built with %3)\n%4, kernel %5 %6, %7\n\n%8\nconfig: %9\ndata: %10\n"
            "made: %11\n\nscreens:\n%12\n")
            .arg(QStringLiteral(VANTOREL_VERSION), QString::fromLatin1(qVersion()),
                 QStringLiteral(QT_VERSION_STR), QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                 QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture(),
                 folder.isPortable() ? QStringLiteral("portable (beside the program)")
                                     : QStringLiteral("installed"),
                 folder.configFolder(), folder.dataLocation(),
                 QDateTime::currentDateTime().toString(Qt::ISODate), screens);
    // The text passes through scrubSecrets before it goes in.
    bundle.add(QStringLiteral("about.txt"), scrubSecrets(about).toUtf8());
    const QDir log(logFolder(folder));
    // Only the log days and crash reports, by these three patterns, in name order.
    for (const QString& name : log.entryList(
             {QStringLiteral("vantorel-*.log"), QStringLiteral("crash-*.txt"), QStringLiteral("crash-*.raw")},
             QDir::Files, QDir::Name))
        bundle.addFile(QStringLiteral("log/") + name, log.filePath(name));
    bundle.addFile(QStringLiteral("settings.ini"), folder.settingsFile());
    bundle.addFile(QStringLiteral("layout.json"), folder.layoutFile());
    bundle.addFile(QStringLiteral("watchlist.json"), folder.watchListFile());
    // Only names and sizes of the kept days and of Data go in, never their contents.
    bundle.add(QStringLiteral("days-kept.txt"), listing(folder.archiveFolder()));
    bundle.add(QStringLiteral("data-files.txt"), listing(folder.dataFolder()));
    // Closing writes the end of the archive and flushes the compressed stream; a failure here
    // throws like any other step.
    bundle.close();
}

} // namespace vantorel
