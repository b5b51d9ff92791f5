#include "common/BoundedFile.h"

#include <QFile>
#include <QFileInfo>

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
    // One byte past the limit tells a file that grew too long.
    const QByteArray bytes = file.read(limit + 1);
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
