#include "archive/DayArchiveWriter.h"

#include "archive/DayArchive.h"
#include "archive/DayFile.h"
#include "common/BoundedFile.h"
#include "snapshots/Base64.h"
#include "snapshots/SnapshotFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <set>

namespace vantorel {

using namespace dayfile;

namespace {

bool syncToDisk(QFile& file) {
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool fail(QString* why, const QString& text) {
    if (why)
        *why = text;
    return false;
}

// A stock code as the index keeps it (six printable ASCII characters), as
// its key; nothing for any other code field.
std::optional<quint64> indexCode(QStringView code) {
    if (code.size() != 6)
        return std::nullopt;
    quint64 key = 0;
    for (const QChar ch : code) {
        const char16_t c = ch.unicode();
        if (c <= u' ' || c > u'~')
            return std::nullopt;
        key = key << 8 | c;
    }
    return key;
}

// The count as the single-stock window reads it; a negative one (no count a
// real file has) is kept as 0.
qint32 countOf(QStringView field) {
    // Most counts are a few plain digits: read them here, the rest as Qt reads numbers.
    if (field.size() > 0 && field.size() < 10) {
        qint32 value = 0;
        qsizetype i = 0;
        for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i)
            value = value * 10 + (field[i].unicode() - u'0');
        if (i == field.size())
            return value;
    }
    bool ok = false;
    const int value = field.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace

struct DayArchiveWriter::OpenDay {
    QDate date;
    QFile data;
    quint64 dataSize = 0;
    std::vector<Record> records;
    Stocks stocks;
    quint64 filesRead = 0;
    // The stock each line of the last file named (the stocks never move).
    std::vector<StockCounts*> stockAtLine;
    QHash<quint64, StockCounts*> byKey;
    // Files added since the index was written.
    bool indexPending = false;
    // The content of the last record of each side; empty after a reopening,
    // which starts each side afresh.
    QByteArray previous[2];
};

DayArchiveWriter::DayArchiveWriter(QString folder)
    : m_folder(std::move(folder)) {}

DayArchiveWriter::~DayArchiveWriter() {
    writeIndex(nullptr);
}

bool DayArchiveWriter::open(QString* why) {
    if (m_lock)
        return true;
    if (!QDir().mkpath(m_folder))
        return fail(why, QStringLiteral("보관 폴더를 만들 수 없습니다: ") + m_folder);
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("archive.lock")));
    if (!lock->tryLock(200))
        return fail(why, lock->error() == QLockFile::LockFailedError
                             ? QStringLiteral("다른 프로그램이 보관 폴더에 쓰고 있습니다: ") + m_folder
                             : QStringLiteral("보관 폴더에 쓸 수 없습니다: ") + m_folder);
    m_lock = std::move(lock);
    return true;
}

bool DayArchiveWriter::openDay(const QDate& day, QString* why) {
    if (m_day && m_day->date == day)
        return true;
    if (!writeIndex(why))
        return false;
    m_day.reset();
    const QDir dir(m_folder);
    auto open = std::make_unique<OpenDay>();
    open->date = day;
    const QString indexPath = dir.filePath(DayArchive::indexFileName(day));
    const QFileInfo index(indexPath);
    if (index.exists() || index.isSymLink()) {
        QString fault;
        QFile file(indexPath);
        std::optional<IndexHead> head;
        if (index.isFile() && file.open(QIODevice::ReadOnly))
            head = readIndexHead(file, day, &fault);
        else
            fault = QStringLiteral("보통 파일이 아닙니다");
        const std::optional<QList<StockDaySeries>> series =
            head ? DayArchive(m_folder).daySeries(day, &fault) : std::nullopt;
        const QFileInfo data(dir.filePath(DayArchive::dataFileName(day)));
        if (head && series && (!data.isFile() || quint64(data.size()) < head->dataSize))
            fault = QStringLiteral("자료 파일이 모자랍니다");
        else if (head && series) {
            open->dataSize = head->dataSize;
            open->records = std::move(head->records);
            const Current current = currentRecords(open->records);
            for (const StockDaySeries& s : *series) {
                StockCounts& stock = stockFor(open->stocks, codeKey(s.code.toLatin1()));
                open->byKey.insert(stock.key, &stock);
                stock.name = s.name.toUtf8();
                for (int m = 0; m < kKeptMinutes; ++m) {
                    stock.sides[0].counts[m] = std::max(s.buy[m], 0);
                    stock.sides[1].counts[m] = std::max(s.sell[m], 0);
                }
                for (int side = 0; side < 2; ++side)
                    stock.sides[side].encode(current.record[side]);
            }
            fault.clear();
        }
        if (!fault.isEmpty() || !head || !series)
            return fail(why, QStringLiteral("%1의 보관 파일이 손상되어 더 보태지 않습니다: %2")
                                 .arg(day.toString(QStringLiteral("yyyyMMdd")), fault));
    }
    open->data.setFileName(dir.filePath(DayArchive::dataFileName(day)));
    const QFileInfo data(open->data.fileName());
    // A link would carry the writes out of the folder.
    if (data.isSymLink() || (data.exists() && !data.isFile()))
        return fail(why, open->data.fileName() + QStringLiteral(": 보통 파일이 아닙니다"));
    // Whatever a cut left after the last file kept goes.
    if (!open->data.open(QIODevice::ReadWrite) || !open->data.resize(qint64(open->dataSize)))
        return fail(why, open->data.fileName() + QStringLiteral(": ") + open->data.errorString());
    m_day = std::move(open);
    return true;
}

bool DayArchiveWriter::add(const QString& fileName, const QByteArray& bytes, QString* why, IndexWrite later) {
    return addBytes(fileName, bytes, nullptr, why, later);
}

bool DayArchiveWriter::add(const QString& fileName, const SnapshotRead& snapshot, QString* why,
                           IndexWrite later) {
    // A file that is not there, or could not be read, has no bytes to keep.
    if (snapshot.state == SnapshotRead::State::Absent ||
        (snapshot.state == SnapshotRead::State::Failed && snapshot.envelope.isEmpty()))
        return fail(why, snapshot.error);
    return addBytes(fileName, snapshot.envelope, &snapshot, why, later);
}

bool DayArchiveWriter::addBytes(const QString& fileName, const QByteArray& bytes,
                                const SnapshotRead* snapshot, QString* why, IndexWrite later) {
    if (!m_lock && !open(why))
        return false;
    const std::optional<SnapshotName> name = parseSnapshotName(fileName);
    if (!name)
        return fail(why, fileName + QStringLiteral(": 거래 시간의 스냅샷 파일 이름이 아닙니다"));
    if (bytes.size() > kLongestSnapshotFile)
        return fail(why, fileName + QStringLiteral(": 파일이 너무 깁니다"));
    if (!openDay(name->day, why))
        return false;
    OpenDay& day = *m_day;
    const quint64 digest =
        qFromLittleEndian<quint64>(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).constData());
    const Current before = currentRecords(day.records);
    const int kept = before.record[name->side][name->minute];
    if (kept >= 0 && day.records[size_t(kept)].digest == digest)
        return true;

    // The payload when encoding it again gives the file back: its likeness to
    // the minute before is what compresses.
    const bool isText =
        snapshot ? snapshot->state == SnapshotRead::State::Loaded : QByteArrayView(bytes).isValidUtf8();
    const QByteArray payload = snapshot ? snapshot->payload : decodeBase64(bytes);
    const bool raw = !isText || encodeSnapshotEnvelope(payload) != bytes;
    const QByteArray& content = raw ? bytes : payload;
    const QByteArray& prefix = day.previous[name->side];
    QString fault;
    const std::optional<QByteArray> packed = compress(content, prefix, &fault);
    if (!packed)
        return fail(why, fileName + QStringLiteral(": 압축할 수 없습니다: ") + fault);

    if (!day.data.seek(qint64(day.dataSize)) || day.data.write(*packed) != packed->size()) {
        const QString error = day.data.errorString();
        m_day.reset();
        return fail(why, fileName + QStringLiteral(": 보관할 수 없습니다: ") + error);
    }
    Record record;
    record.minute = quint16(name->minute);
    record.side = quint8(name->side);
    record.flags = quint8((raw ? kRaw : 0) | (prefix.isEmpty() ? 0 : kPrefixed));
    record.offset = day.dataSize;
    record.packedSize = quint32(packed->size());
    record.contentSize = quint32(content.size());
    record.digest = digest;

    // The counts as the single-stock window reads them: the first line of each
    // code; a file that is no text lists nothing.
    const int side = name->side;
    const int minute = name->minute;
    const quint64 file = ++day.filesRead;
    if (isText) {
        const QString text = snapshot ? snapshot->text : decodeSnapshotText(payload);
        const std::vector<SnapshotLine> lines = snapshotLines(text);
        // Files list the same stocks in the same order minute after minute:
        // the stock met at each line last time answers most look-ups.
        day.stockAtLine.resize(lines.size(), nullptr);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::optional<quint64> key = indexCode(lines[i].code);
            if (!key)
                continue;
            bool added = false;
            StockCounts* stock = day.stockAtLine[i];
            if (!stock || stock->key != *key) {
                stock = day.byKey.value(*key);
                if (!stock) {
                    stock = &stockFor(day.stocks, *key, &added);
                    day.byKey.insert(*key, stock);
                }
                day.stockAtLine[i] = stock;
            }
            if (stock->seenIn == file)
                continue;
            stock->seenIn = file;
            if (added) {
                stock->name = lines[i].name.toUtf8();
                stock->fresh = true;
            }
            stock->sides[side].counts[minute] = countOf(lines[i].count);
        }
    }
    day.records.push_back(record);
    // A minute after every one kept so far extends the runs; any other
    // (a late minute, a file replaced) has the side's runs made again.
    const auto& sideRecords = before.record[side];
    const bool extends = kept < 0 && std::none_of(sideRecords.begin() + minute, sideRecords.end(),
                                                  [](int r) { return r >= 0; });
    const Current after = currentRecords(day.records);
    for (auto& stock : day.stocks) {
        // Not in the file: not listed that minute.
        if (stock->seenIn != file)
            stock->sides[side].counts[minute] = 0;
        if (stock->fresh) {
            stock->fresh = false;
            stock->sides[0].encode(after.record[0]);
            stock->sides[1].encode(after.record[1]);
        } else if (extends) {
            stock->sides[side].append(stock->sides[side].counts[minute]);
        } else {
            stock->sides[side].encode(after.record[side]);
        }
    }

    day.dataSize += quint64(packed->size());
    day.previous[side] = content;
    day.indexPending = true;
    return later == IndexWrite::Later || writeIndex(why);
}

bool DayArchiveWriter::writeIndex(QString* why) {
    if (!m_day || !m_day->indexPending)
        return true;
    OpenDay& day = *m_day;
    // The data reaches the disk before the index that counts it.
    if (!day.data.flush() || !syncToDisk(day.data)) {
        const QString error =
            day.data.fileName() + QStringLiteral(": 보관할 수 없습니다: ") + day.data.errorString();
        m_day.reset();
        return fail(why, error);
    }
    QSaveFile index(QDir(m_folder).filePath(DayArchive::indexFileName(day.date)));
    const QByteArray bytes = encodeIndex(day.date, day.dataSize, day.records, day.stocks);
    if (!index.open(QIODevice::WriteOnly) || index.write(bytes) != bytes.size() || !index.commit()) {
        const QString error =
            index.fileName() + QStringLiteral(": 색인을 쓸 수 없습니다: ") + index.errorString();
        // The index on disk still says the day as it was: read it again next time.
        m_day.reset();
        return fail(why, error);
    }
    day.indexPending = false;
    return true;
}

bool DayArchiveWriter::addFile(const QString& path, QString* why, IndexWrite later) {
    QString fault;
    const std::optional<QByteArray> bytes = readBoundedFile(path, kLongestSnapshotFile, &fault);
    if (!bytes)
        return fail(why, path + QStringLiteral(": ") + fault);
    return add(QFileInfo(path).fileName(), *bytes, why, later);
}

QList<QDate> DayArchiveWriter::prune(int keep, QStringList* problems) {
    static const QRegularExpression dayFile(QStringLiteral("^(\\d{8})\\.(vday|vidx)$"));
    // What a cut left of an index written aside.
    static const QRegularExpression leftover(QStringLiteral("^\\d{8}\\.vidx\\.\\w+$"));
    QString why;
    if (!m_lock && !open(&why)) {
        if (problems)
            *problems << why;
        return {};
    }
    if (!writeIndex(&why) && problems)
        *problems << why;
    const QDir dir(m_folder);
    std::set<QDate, std::greater<>> days;
    QDirIterator it(m_folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QRegularExpressionMatch m = dayFile.match(it.fileName());
        if (m.hasMatch()) {
            const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
            if (day.isValid())
                days.insert(day);
        } else if (leftover.match(it.fileName()).hasMatch()) {
            QFile::remove(it.filePath());
        }
    }
    QList<QDate> removed;
    int seen = 0;
    for (const QDate& day : days) {
        if (++seen <= keep)
            continue;
        if (m_day && m_day->date == day)
            m_day.reset();
        bool gone = true;
        for (const QString& name : {DayArchive::indexFileName(day), DayArchive::dataFileName(day)}) {
            if (QFileInfo::exists(dir.filePath(name)) && !QFile::remove(dir.filePath(name))) {
                gone = false;
                if (problems)
                    *problems << name + QStringLiteral(": 지울 수 없습니다");
            }
        }
        if (gone)
            removed << day;
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

} // namespace vantorel
