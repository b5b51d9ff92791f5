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
    // In pieces, into room for what the file holds: QIODevice::read(n) takes
    // n bytes of memory at once, and a list of a few hundred bytes read under
    // a snapshot's limit would take 64 MiB. One byte past the limit tells a
    // file that grew too long.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(file.size(), limit)) + 1);
    while (bytes.size() <= limit) {
        const QByteArray piece = file.read(std::min(kPiece, limit + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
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
