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

} // namespace vantorel
