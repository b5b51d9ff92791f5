/*
 * Reads an outside file within a size limit, and words write failures for the member.
 * readBoundedFile refuses a missing path, or anything but a plain file, before opening it. It also
 * refuses a file already over the limit, then reads into a buffer that grows only as far as limit
 * + 1 bytes, so a file that grew past the limit shows as one byte too many. readBoundedFile writes
 * why on every failure, so why must not be null.
 */
#include "common/BoundedFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vantorel {

std::optional<QByteArray> readBoundedFile(const QString& path, qint64 limit, QString* why) {
    const QFileInfo info(path);
    if (!info.exists()) {
        *why = QStringLiteral("파일이 없습니다");
        return std::nullopt;
    }
    if (!info.isFile()) {
        *why = QStringLiteral("일반 파일이 아닙니다");
        return std::nullopt;
    }
    const QString tooLong = QStringLiteral("%1바이트보다 깁니다").arg(limit);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("읽을 수 없습니다: ") + file.errorString();
        return std::nullopt;
    }
    if (file.size() > limit) {
        *why = tooLong;
        return std::nullopt;
    }
    // Into room for what the file holds, plus one byte that tells a file grown
    // too long; a file that grows meanwhile gets more room, up to the limit.
    // (QIODevice::read(n) would take n bytes of memory at once.)
    QByteArray bytes(qsizetype(std::min(file.size(), limit)) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    // A file of 100 bytes with a limit of 1000 starts in 101 bytes. If it keeps growing, the room
    // goes to 202, 404, 808, then 1001, and the loop stops once all 1001 are filled.
    while (filled <= limit) {
        if (filled == bytes.size())
            bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, limit + 1)));
        const qint64 read = file.read(bytes.data() + filled, bytes.size() - filled);
        // Zero is the end of the file; a negative read is an error, which is checked after the
        // loop.
        if (read <= 0)
            break;
        filled += qsizetype(read);
    }
    bytes.truncate(filled);
    if (file.error() != QFileDevice::NoError) {
        *why = QStringLiteral("읽을 수 없습니다: ") + file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > limit) {
        *why = tooLong;
        return std::nullopt;
    }
    return bytes;
}

// Checks in order: no folder, a file where the folder should be, a folder in the file's place,
// then no right to write the folder or an existing file. Only after all of these does it give the
// system's reason.
QString whyNotWritten(const QString& path, const QString& systemReason) {
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("폴더가 없습니다");
    if (!folder.isDir())
        return QStringLiteral("폴더 자리에 파일이 있습니다");
    if (info.isDir())
        return QStringLiteral("같은 이름의 폴더가 있습니다");
    if (!folder.isWritable() || (info.exists() && !info.isWritable()))
        return QStringLiteral("쓰기 권한이 없습니다");
    return QStringLiteral("쓰지 못했습니다: ") + systemReason;
}

} // namespace vantorel
