#include "snapshots/SnapshotFiles.h"

#include "common/BoundedFile.h"
#include "common/Clock.h"
#include "common/Error.h"
#include "snapshots/Base64.h"
#include "snapshots/CodePage949.h"
#include "snapshots/Utf8.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace vantorel {

QString slotStem(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyyMMdd_HHmm"));
}

QDateTime slotOfStem(const QString& stem) {
    static const QRegularExpression form(QStringLiteral("^(\\d{8})_(\\d\\d)(\\d\\d)$"));
    const QRegularExpressionMatch m = form.match(stem);
    const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
    const QTime minute(m.captured(2).toInt(), m.captured(3).toInt());
    if (!m.hasMatch() || !day.isValid() || !minute.isValid())
        return {};
    return koreaTime(day, minute);
}

QString stemOfFileName(const QString& name) {
    static const QRegularExpression snapshotName(QStringLiteral("^[BS](\\d{8}_\\d{4})\\.dat$"));
    return snapshotName.match(name).captured(1);
}

std::optional<SnapshotFileName> readSnapshotFileName(const QString& name) {
    const QDateTime slot = slotOfStem(stemOfFileName(name));
    if (!slot.isValid())
        return std::nullopt;
    return SnapshotFileName{name.startsWith(u'B'), slot};
}

QString buyFileName(const QString& stem) {
    return QLatin1Char('B') + stem + QLatin1String(".dat");
}

QString sellFileName(const QString& stem) {
    return QLatin1Char('S') + stem + QLatin1String(".dat");
}

namespace {

// The file's bytes into the read's envelope, size and time; false with its
// state and why when there are none.
bool readEnvelope(const QString& filePath, SnapshotRead& read) {
    const QFileInfo info(filePath);
    if (!info.exists()) {
        read.state = SnapshotRead::State::Absent;
        read.error = filePath + QStringLiteral(": 파일이 없습니다");
        return false;
    }
    read.size = info.size();
    read.modified = info.lastModified();
    QString why;
    // Read whole and closed before decoding: on Windows a file held open
    // cannot be deleted or replaced meanwhile.
    std::optional<QByteArray> envelope = readBoundedFile(filePath, kLongestSnapshotFile, &why);
    if (!envelope) {
        read.state = SnapshotRead::State::Failed;
        read.error = filePath + QStringLiteral(": ") + why;
        return false;
    }
    read.envelope = std::move(*envelope);
    return true;
}

// The envelope is base64 text; anything that is not even UTF-8 is no envelope:
// the read fails.
bool requireUtf8Envelope(const QString& filePath, SnapshotRead& read) {
    if (QByteArrayView(read.envelope).isValidUtf8())
        return true;
    read.state = SnapshotRead::State::Failed;
    read.error = filePath + QStringLiteral(": UTF-8 텍스트가 아닙니다");
    return false;
}

// Where `needle` is first found in `bytes` from `from` on, or -1. glibc's
// memmem finds a stock's short field in a payload several times faster than
// Qt's search.
qsizetype findBytes(QByteArrayView bytes, QByteArrayView needle, qsizetype from) {
#if defined(__GLIBC__)
    // memmem takes no null pointer, which an empty view may hold.
    if (bytes.size() - from < needle.size())
        return -1;
    const void* at =
        memmem(bytes.data() + from, size_t(bytes.size() - from), needle.data(), size_t(needle.size()));
    return at ? static_cast<const char*>(at) - bytes.data() : -1;
#else
    return bytes.indexOf(needle, from);
#endif
}

} // namespace

QByteArray readSnapshotPayload(const QString& filePath) {
    SnapshotRead read;
    if (!readEnvelope(filePath, read) || !requireUtf8Envelope(filePath, read))
        throw Error(read.error);
    // Line breaks, "=" and every other character outside the alphabet are skipped.
    return decodeBase64(read.envelope);
}

SnapshotRead readSnapshot(const QString& filePath) {
    SnapshotRead read;
    try {
        if (!readEnvelope(filePath, read) || !requireUtf8Envelope(filePath, read))
            return read;
        read.payload = decodeBase64(read.envelope);
        read.text = decodeSnapshotText(read.payload);
        read.state = SnapshotRead::State::Loaded;
    } catch (const std::exception& e) {
        // Out of memory, say: the file is not read, and nothing half-read is kept.
        read = SnapshotRead{SnapshotRead::State::Failed,
                            read.size,
                            read.modified,
                            {},
                            {},
                            {},
                            filePath + QStringLiteral(": ") + QString::fromLocal8Bit(e.what())};
    }
    return read;
}

QString decodeSnapshotText(const QByteArray& payload) {
    // A byte-order mark stays the first character of the header line.
    if (std::optional<QString> text = decodeStrictUtf8(payload))
        return std::move(*text);
    return decodeCodePage949(payload);
}

std::vector<SnapshotLine> snapshotLines(QStringView text) {
    std::vector<SnapshotLine> lines;
    forEachLine(text, [&](QStringView line) {
        // One pass for the first four commas: a search call for each costs more
        // than the look at a short line.
        qsizetype comma[4];
        int found = 0;
        for (qsizetype i = 0; i < line.size() && found < 4; ++i) {
            if (line[i] == u',')
                comma[found++] = i;
        }
        if (found < 3)
            return;
        const qsizetype end = found == 4 ? comma[3] : line.size();
        lines.push_back({line.sliced(comma[0] + 1, comma[1] - comma[0] - 1),
                         line.sliced(comma[1] + 1, comma[2] - comma[1] - 1),
                         line.sliced(comma[2] + 1, end - comma[2] - 1)});
    });
    return lines;
}

std::optional<StockLine> findStockLine(const QByteArray& payload, QStringView code) {
    // In UTF-8 every byte below 0x80 is that character and no other's part:
    // line breaks, commas and an ASCII code are found in the bytes as they are.
    // Any other payload, or code, is made text whole.
    const bool asciiCode = std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!asciiCode || !isStrictUtf8(payload)) {
        const QString text = decodeSnapshotText(payload);
        for (const SnapshotLine& line : snapshotLines(text)) {
            if (line.code == code)
                return StockLine{line.name.toString(), line.count.toString()};
        }
        return std::nullopt;
    }
    const QByteArray field = ',' + code.toLatin1() + ',';
    const QByteArrayView bytes(payload);
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    for (qsizetype at = findBytes(bytes, field, 0); at >= 0; at = findBytes(bytes, field, at + 1)) {
        // The code's field is the second: no comma between the line's start and it.
        qsizetype start = at;
        while (start > 0 && !isBreak(bytes[start - 1]) && bytes[start - 1] != ',')
            --start;
        if (start > 0 && bytes[start - 1] == ',')
            continue;
        // A third comma ends the name: the line has at least four fields.
        const qsizetype name = at + field.size();
        qsizetype nameEnd = name;
        while (nameEnd < bytes.size() && !isBreak(bytes[nameEnd]) && bytes[nameEnd] != ',')
            ++nameEnd;
        if (nameEnd == bytes.size() || bytes[nameEnd] != ',')
            continue;
        qsizetype countEnd = nameEnd + 1;
        while (countEnd < bytes.size() && !isBreak(bytes[countEnd]) && bytes[countEnd] != ',')
            ++countEnd;
        // As decodeSnapshotText() decodes: a byte-order mark is a character here too.
        const auto text = [](QByteArrayView field) {
            QStringDecoder utf8(QStringDecoder::Utf8,
                                QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            return QString(utf8.decode(field));
        };
        return StockLine{text(bytes.sliced(name, nameEnd - name)),
                         text(bytes.sliced(nameEnd + 1, countEnd - nameEnd - 1))};
    }
    return std::nullopt;
}

QByteArray encodeSnapshotEnvelope(const QByteArray& payload) {
    const QByteArray text = payload.toBase64();
    const qsizetype lines = text.size() / 76;
    QByteArray out(text.size() + 2 * lines, Qt::Uninitialized);
    char* to = out.data();
    for (qsizetype i = 0; i < text.size(); i += 76) {
        const qsizetype n = std::min<qsizetype>(76, text.size() - i);
        std::memcpy(to, text.constData() + i, size_t(n));
        to += n;
        if (n == 76) {
            *to++ = '\r';
            *to++ = '\n';
        }
    }
    return out;
}

bool decodeSnapshot(const QString& filePath, TextLines& lines) {
    return loadSnapshotLines(readSnapshot(filePath), lines);
}

bool loadSnapshotLines(const SnapshotRead& snapshot, TextLines& lines) {
    if (snapshot.state != SnapshotRead::State::Loaded) {
        lines << QStringLiteral("파일 로드 중 오류 발생: ") + snapshot.error;
        return false;
    }
    lines.assignText(snapshot.text);
    return true;
}

void listFolderFiles(const QString& folder, QStringList& lines) {
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir()) {
        lines << QStringLiteral("디렉토리가 존재하지 않습니다: ") + folder;
        return;
    }
    if (!dir.isReadable()) {
        lines << QStringLiteral("오류 발생: ") + QStringLiteral("Cannot read directory \"%1\".").arg(folder);
        return;
    }
    lines.clear();
    QString prefix = folder;
    prefix.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        lines << prefix + it.fileName();
    }
    if (lines.isEmpty())
        lines << QStringLiteral("디렉토리에 파일이 없습니다.");
}

} // namespace vantorel
