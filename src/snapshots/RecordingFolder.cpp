#include "snapshots/RecordingFolder.h"

#include "common/BoundedFile.h"
#include "snapshots/Base64.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <set>

namespace vantorel {

namespace {

// Why the bytes are no snapshot envelope, or nothing. An envelope is base64
// text in lines; its payload is text (UTF-8, or code page 949 as the program
// reads it). Random bytes, a truncated download's junk or some other file fail
// here instead of showing up as nonsense rows in the replay's grids.
QString envelopeFault(const QByteArray& bytes) {
    for (const char c : bytes) {
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '+' || c == '/' || c == '=';
        if (!alphabet && c != '\r' && c != '\n')
            return QStringLiteral("base64 텍스트가 아닙니다");
    }
    const QByteArray payload = decodeBase64(bytes);
    if (payload.isEmpty())
        return QStringLiteral("스냅샷이 들어 있지 않습니다");
    const QString text = decodeSnapshotText(payload);
    if (text.contains(QChar(0)) || text.contains(QChar::ReplacementCharacter))
        return QStringLiteral("스냅샷 텍스트가 아닙니다");
    return {};
}

// The file's bytes when it may be copied, or nothing with the reason.
std::optional<QByteArray> readRecorded(const QString& path, QString* why) {
    std::optional<QByteArray> bytes = readBoundedFile(path, kLongestSnapshotFile, why);
    if (!bytes)
        return std::nullopt;
    if (bytes->isEmpty()) {
        *why = QStringLiteral("빈 파일입니다");
        return std::nullopt;
    }
    if (const QString fault = envelopeFault(*bytes); !fault.isEmpty()) {
        *why = QStringLiteral("해독할 수 없습니다: ") + fault;
        return std::nullopt;
    }
    return bytes;
}

} // namespace

RecordingFolder::RecordingFolder(QString folder)
    : m_folder(std::move(folder)) {}

QList<QDate> RecordingFolder::days() const {
    std::set<QDate> found;
    QDirIterator it(m_folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (const std::optional<SnapshotFileName> name = readSnapshotFileName(it.fileName()))
            found.insert(name->slot.date());
    }
    return QList<QDate>(found.begin(), found.end());
}

QStringList RecordingFolder::copyMinute(const QDate& day, int minute, const QString& dataFolder,
                                        QStringList* problems) const {
    QStringList copied;
    const auto report = [problems](const QString& line) {
        if (problems)
            *problems << line;
    };
    const QTime time(minute / 100, minute % 100);
    if (!day.isValid() || minute < 0 || !time.isValid()) {
        report(QStringLiteral("%1 %2: 거래 시간의 분이 아닙니다")
                   .arg(day.toString(QStringLiteral("yyyyMMdd")))
                   .arg(minute));
        return copied;
    }
    const QString stem = slotStem(QDateTime(day, time));
    const QDir recording(m_folder);
    const QDir data(dataFolder);
    for (const QString& name : {buyFileName(stem), sellFileName(stem)}) {
        QString why;
        const std::optional<QByteArray> bytes = readRecorded(recording.filePath(name), &why);
        if (!bytes) {
            report(name + QStringLiteral(": ") + why);
            continue;
        }
        if (!QDir().mkpath(dataFolder)) {
            report(name + QStringLiteral(": cannot make the folder ") + dataFolder);
            continue;
        }
        // Written aside and renamed: a reader of the data folder never sees half a file.
        QSaveFile target(data.filePath(name));
        if (!target.open(QIODevice::WriteOnly) || target.write(*bytes) != bytes->size() || !target.commit()) {
            report(name + QStringLiteral(": cannot be written: ") + target.errorString());
            continue;
        }
        copied << name;
    }
    return copied;
}

} // namespace vantorel
