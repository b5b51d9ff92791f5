#pragma once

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

// The whole file's bytes, checked to be UTF-8 text (the base64 envelope is ASCII),
// decoded from base64: the snapshot's payload. Throws Error on any failure.
QByteArray readSnapshotPayload(const QString& filePath);

// Payload bytes as text: strict UTF-8, or code page 949 when they are not UTF-8
// (with the substitute character where bytes do not decode).
QString decodeSnapshotText(const QByteArray& payload);

// Calls f with each line of the text, split at CR LF, LF and CR; a final line
// break ends the last line.
template <typename F> void forEachLine(QStringView text, F&& f) {
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        f(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        f(text.sliced(start));
}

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

// The lines of the text, as forEachLine finds them.
QStringList splitLines(const QString& text);

// Replaces the buffer's lines with the snapshot's lines and returns true; on
// failure keeps them, appends one line "파일 로드 중 오류 발생: " + message and
// returns false. Never throws.
bool decodeSnapshot(const QString& filePath, QStringList& lines);

// Lists every file directly inside the folder into the buffer as folder + "/" +
// name, or one line saying why there is none.
void listFolderFiles(const QString& folder, QStringList& lines);

} // namespace vantorel
