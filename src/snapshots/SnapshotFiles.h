#pragma once

#include "common/TextLines.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vantorel {

// No snapshot file is longer: 2,500 stocks make about 120 KB.
inline constexpr qint64 kLongestSnapshotFile = 64 * 1024 * 1024;

// A slot is one calendar minute of Korea's time, written "YYYYMMDD_HHMM";
// seconds are cut off. A snapshot file's name is "B" (buy) or "S" (sell), the
// slot's stem and ".dat": this is the one place that knows it.
QString slotStem(const QDateTime& time);
// The minute a stem names, in Korea's time; invalid for any other text.
QDateTime slotOfStem(const QString& stem);
// "B" + stem + ".dat" and "S" + stem + ".dat".
QString buyFileName(const QString& stem);
QString sellFileName(const QString& stem);
// The stem of a snapshot file's name ("B20261212_0908.dat" → "20261212_0908");
// empty for any other name.
QString stemOfFileName(const QString& name);
// A snapshot file's name read back: its side and its minute; nothing for any
// other name, or one of a day or minute that does not exist.
struct SnapshotFileName {
    bool buy = true;
    QDateTime slot;
};
std::optional<SnapshotFileName> readSnapshotFileName(const QString& name);

// The bytes of a plain file of at most kLongestSnapshotFile bytes, checked to be
// UTF-8 text (the base64 envelope is ASCII), decoded from base64: the
// snapshot's payload. Throws Error on any failure.
QByteArray readSnapshotPayload(const QString& filePath);

// Payload bytes as text: strict UTF-8, or code page 949 when they are not UTF-8
// (with the substitute character where bytes do not decode).
QString decodeSnapshotText(const QByteArray& payload);

// A snapshot file read once, with all that its readers take of it: the main
// window's load, the day index and the days kept.
struct SnapshotRead {
    enum class State {
        Absent, // no such file
        Failed, // there, but no snapshot's text (error says why)
        Loaded,
    };
    State state = State::Absent;
    // The file as it was read, to tell whether it changed since.
    qint64 size = -1;
    QDateTime modified;
    // The file's bytes, when they could be read (a file that is not even
    // UTF-8 has them too), and for a loaded file its payload and text.
    QByteArray envelope;
    QByteArray payload;
    QString text;
    // Why the file is not loaded: its path, ": " and the reason.
    QString error;
};
// Reads a plain file of at most kLongestSnapshotFile bytes. Never throws.
SnapshotRead readSnapshot(const QString& filePath);

// A stock's line as readers of snapshots take it, pointing into the text.
struct SnapshotLine {
    QStringView code;
    QStringView name;
    QStringView count;
};
// Lines of at least four ","-separated fields (empty ones count), in order:
// the second, third and fourth fields (the heading line among them).
std::vector<SnapshotLine> snapshotLines(QStringView text);

// The first of snapshotLines(decodeSnapshotText(payload)) whose code is
// `code`, found in the payload's bytes with only that line's name and count
// made text; nothing when no line has the code.
struct StockLine {
    QString name;
    QString count;
};
std::optional<StockLine> findStockLine(const QByteArray& payload, QStringView code);

// A snapshot file's stored form: the payload's base64 text with CR LF after
// every 76 characters (also after the last group when the text fills its line).
QByteArray encodeSnapshotEnvelope(const QByteArray& payload);

// Replaces the buffer's lines with the snapshot's lines and returns true; on
// failure keeps them, appends one line "파일 로드 중 오류 발생: " + message and
// returns false. Never throws.
bool decodeSnapshot(const QString& filePath, TextLines& lines);
// The same, with the file read already.
bool loadSnapshotLines(const SnapshotRead& snapshot, TextLines& lines);

// Lists every file directly inside the folder into the buffer as folder + "/" +
// name, or one line saying why there is none.
void listFolderFiles(const QString& folder, QStringList& lines);

} // namespace vantorel
