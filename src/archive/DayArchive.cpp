/*
 * Reads back a folder of archived days, where each day is an index file (head, a table of stock
 * codes with series offsets, then each stock's encoded minute series) and a data file of
 * compressed snapshot records. The listing and series methods work from the index alone, finding a
 * stock's series through the offsets in the table. readDay decompresses the data file's records in
 * the order they were added, chaining each side through its previous content, and hands files on
 * in time order. extractDay sends each of those files through writeAside. The only state is the
 * folder, so calls may come in any order.
 */
#include "archive/DayArchive.h"

#include "archive/DayFile.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace vantorel {

using namespace dayfile;

namespace {

// Returning std::nullopt_t lets one call serve as the return value of a function with any optional
// type; why may be null.
std::nullopt_t failWith(QString* why, const QString& text) {
    if (why)
        *why = text;
    return std::nullopt;
}

QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

// Opens a plain file of the archive for reading; nothing with why.
std::optional<std::unique_ptr<QFile>> openPlain(const QString& path, QString* why) {
    // A missing path and a path that is not a regular file give different reasons. The open QFile
    // is handed back so the caller can keep reading from where it stops.
    const QFileInfo info(path);
    if (!info.exists())
        return failWith(why, QStringLiteral("보관된 날이 아닙니다"));
    if (!info.isFile())
        return failWith(why, QStringLiteral("보통 파일이 아닙니다"));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return failWith(why, QStringLiteral("열 수 없습니다: ") + file->errorString());
    return file;
}

// The index's stock table and series, read whole.
struct IndexBody {
    std::unique_ptr<QFile> file;
    IndexHead head;
    Current current;
    QByteArray table;
    QByteArray series;
};

// The table is read from where readIndexHead left the file, then the series follows if withSeries
// is set. A short read of either counts as damage.
std::optional<IndexBody> readIndexBody(const QString& path, const QDate& day, bool withSeries, QString* why) {
    auto file = openPlain(path, why);
    if (!file)
        return std::nullopt;
    std::optional<IndexHead> head = readIndexHead(**file, day, why);
    if (!head)
        return std::nullopt;
    IndexBody body{std::move(*file), std::move(*head), {}, {}, {}};
    body.current = currentRecords(body.head.records);
    // Casting before multiplying keeps a large stockCount from overflowing 32 bits.
    const qint64 tableSize = qint64(body.head.stockCount) * kTableEntrySize;
    body.table = body.file->read(tableSize);
    if (body.table.size() != tableSize)
        return failWith(why, QStringLiteral("색인을 읽을 수 없습니다"));
    if (withSeries) {
        body.series = body.file->read(body.head.seriesSize);
        if (body.series.size() != qint64(body.head.seriesSize))
            return failWith(why, QStringLiteral("색인을 읽을 수 없습니다"));
    }
    return body;
}

// The series of table entry i: [its offset, the next one's).
std::optional<std::pair<quint32, quint32>> seriesSpan(const IndexBody& body, quint32 i) {
    // The little-endian quint32 at byte 8 of each table entry is the stock's offset into the
    // series; bytes 0–5 are its code.
    const auto offsetAt = [&](quint32 k) {
        return qFromLittleEndian<quint32>(body.table.constData() + qint64(k) * kTableEntrySize + 8);
    };
    const quint32 begin = offsetAt(i);
    // The last entry runs to seriesSize. With offsets 0, 40 and 90 and seriesSize 120, entry 2
    // spans [90, 120). Decreasing offsets or an end past seriesSize give nothing.
    const quint32 end = i + 1 < body.head.stockCount ? offsetAt(i + 1) : body.head.seriesSize;
    if (begin > end || end > body.head.seriesSize)
        return std::nullopt;
    return std::pair(begin, end);
}

QByteArray codeAt(const IndexBody& body, quint32 i) {
    return body.table.mid(qint64(i) * kTableEntrySize, 6);
}

// Every minute starts as kNoFile where that side's file is not kept and as 0 where it is, so a
// stock that is absent from the table still gets a full series.
StockDaySeries emptySeries(const QDate& day, const QString& code, const Current& current) {
    StockDaySeries series;
    series.date = day;
    series.code = code;
    for (int m = 0; m < kKeptMinutes; ++m) {
        series.buy[m] = current.record[0][m] < 0 ? StockDaySeries::kNoFile : 0;
        series.sell[m] = current.record[1][m] < 0 ? StockDaySeries::kNoFile : 0;
    }
    return series;
}

// The decode goes into locals first, so series stays as emptySeries left it when decoding fails.
bool fillSeries(QByteArrayView bytes, const Current& current, StockDaySeries& series) {
    QByteArray name;
    std::array<std::array<qint32, kKeptMinutes>, 2> counts;
    if (!decodeSeries(bytes, current, &name, &counts))
        return false;
    series.name = QString::fromUtf8(name);
    series.buy = counts[0];
    series.sell = counts[1];
    return true;
}

// Written under another name and renamed: a reader of the folder never sees
// half a file. Not synced to the disk: an extracted day can be made again.
bool writeAside(const QString& path, const QByteArray& bytes, QString* error) {
    // Writing goes to path + ".part"; whatever sits under that name is removed first.
    QFile part(path + QStringLiteral(".part"));
    // A link left in its place would carry the bytes elsewhere.
    if (QFileInfo(part.fileName()).isSymLink() || QFileInfo::exists(part.fileName()))
        QFile::remove(part.fileName());
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate) || part.write(bytes) != bytes.size() ||
        !part.flush()) {
        *error = part.errorString();
        part.remove();
        return false;
    }
    part.close();
    // Any existing target is removed first because QFile::rename does not overwrite an existing
    // file.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        QFile::remove(path);
    if (!part.rename(path)) {
        *error = part.errorString();
        part.remove();
        return false;
    }
    return true;
}

} // namespace

// For example, 1520 gives hour 15 and minute 20, so (15 − 9) × 60 + 20 = 380, the last kept
// minute. 0859 gives −1, as does 1061 because its minute is 61.
int keptMinuteIndex(int hhmm) {
    const int hour = hhmm / 100;
    const int minute = hhmm % 100;
    if (hhmm < 0 || minute >= 60)
        return -1;
    const int index = (hour - 9) * 60 + minute;
    return index >= 0 && index < kKeptMinutes ? index : -1;
}

// This is the inverse with no range check: index 380 gives (9 + 6) × 100 + 20 = 1520.
int keptMinuteTime(int index) {
    return (9 + index / 60) * 100 + index % 60;
}

DayArchive::DayArchive(QString folder)
    : m_folder(std::move(folder)) {}

QString DayArchive::dataFileName(const QDate& day) {
    return dayText(day) + QStringLiteral(".vday");
}

QString DayArchive::indexFileName(const QDate& day) {
    return dayText(day) + QStringLiteral(".vidx");
}

QList<QDate> DayArchive::days(QStringList* problems) const {
    QList<QDate> out;
    for (const KeptDay& day : keptDays(problems))
        out << day.date;
    return out;
}

QList<KeptDay> DayArchive::keptDays(QStringList* problems) const {
    // The digits must also form a valid QDate, so a name with an impossible month is ignored. The
    // std::set sorts the days oldest first.
    static const QRegularExpression indexName(QStringLiteral("^(\\d{8})\\.vidx$"));
    std::set<QDate> found;
    const QDir dir(m_folder);
    QDirIterator it(m_folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QRegularExpressionMatch m = indexName.match(it.fileName());
        const QDate day =
            m.hasMatch() ? QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd")) : QDate();
        if (day.isValid())
            found.insert(day);
    }
    QList<KeptDay> out;
    for (const QDate& day : found) {
        QString why;
        auto file = openPlain(dir.filePath(indexFileName(day)), &why);
        std::optional<IndexHead> head = file ? readIndexHead(**file, day, &why) : std::nullopt;
        const QFileInfo data(dir.filePath(dataFileName(day)));
        // A data file shorter than the dataSize the index records makes the day damaged, in the
        // same way as an unreadable index.
        if (head && (!data.isFile() || quint64(data.size()) < head->dataSize)) {
            why = QStringLiteral("자료 파일이 모자랍니다");
            head.reset();
        }
        if (!head) {
            if (problems)
                *problems << QStringLiteral("%1: %2").arg(dayText(day), why);
            continue;
        }
        const Current current = currentRecords(head->records);
        int files = 0;
        for (const auto& side : current.record)
            files += int(std::count_if(side.begin(), side.end(), [](int r) { return r >= 0; }));
        // The size counts the index's dataSize rather than the data file's actual length, plus the
        // index file's size. files counts the kept minutes of both sides.
        out << KeptDay{day, qint64(head->dataSize) + (*file)->size(), files};
    }
    return out;
}

std::optional<StockDaySeries> DayArchive::stockSeries(const QDate& day, const QString& code,
                                                      QString* why) const {
    const std::optional<IndexBody> body =
        readIndexBody(QDir(m_folder).filePath(indexFileName(day)), day, false, why);
    if (!body)
        return std::nullopt;
    StockDaySeries series = emptySeries(day, code, body->current);
    // A code that is not exactly six Latin-1 characters cannot be in the table, so it gets the
    // empty series rather than a failure.
    const QByteArray key = code.toLatin1();
    if (code.size() != 6 || key.size() != 6)
        return series;
    // Binary search over the table's codes.
    quint32 low = 0;
    quint32 high = body->head.stockCount;
    // This is a lower-bound search: low ends at the first entry whose code is not less than key,
    // using bytewise QByteArray comparison. It relies on the table being sorted, which only
    // daySeries checks.
    while (low < high) {
        const quint32 mid = low + (high - low) / 2;
        if (codeAt(*body, mid) < key)
            low = mid + 1;
        else
            high = mid;
    }
    // A stock the day never listed is not an error; it gets the series of zeros and kNoFile.
    if (low == body->head.stockCount || codeAt(*body, low) != key)
        return series;
    const std::optional<std::pair<quint32, quint32>> span = seriesSpan(*body, low);
    if (!span)
        return failWith(why, QStringLiteral("색인의 종목 표가 맞지 않습니다"));
    // Only this stock's series is read.
    if (!body->file->seek(body->head.seriesAt + span->first))
        return failWith(why, QStringLiteral("색인을 읽을 수 없습니다"));
    // The span is relative to head.seriesAt, so only this stock's bytes are read.
    const QByteArray bytes = body->file->read(span->second - span->first);
    if (bytes.size() != qint64(span->second - span->first) || !fillSeries(bytes, body->current, series))
        return failWith(why, QStringLiteral("색인의 종목 기록이 맞지 않습니다"));
    return series;
}

std::optional<QList<StockDaySeries>> DayArchive::daySeries(const QDate& day, QString* why) const {
    const std::optional<IndexBody> body =
        readIndexBody(QDir(m_folder).filePath(indexFileName(day)), day, true, why);
    if (!body)
        return std::nullopt;
    QList<StockDaySeries> out;
    out.reserve(body->head.stockCount);
    QByteArray previous;
    for (quint32 i = 0; i < body->head.stockCount; ++i) {
        const QByteArray code = codeAt(*body, i);
        // Codes must be strictly ascending, which is what the binary search in stockSeries
        // assumes; a duplicate code counts as damage too.
        if (i > 0 && code <= previous)
            return failWith(why, QStringLiteral("색인의 종목 표가 맞지 않습니다"));
        previous = code;
        StockDaySeries series = emptySeries(day, QString::fromLatin1(code), body->current);
        const std::optional<std::pair<quint32, quint32>> span = seriesSpan(*body, i);
        // seriesSpan keeps end within seriesSize, and readIndexBody checked that the series holds
        // that many bytes, so the slice stays inside body->series.
        if (!span || !fillSeries(QByteArrayView(body->series).sliced(span->first, span->second - span->first),
                                 body->current, series))
            return failWith(why, QStringLiteral("색인의 종목 기록이 맞지 않습니다"));
        out << std::move(series);
    }
    return out;
}

// The data file is not opened: record[side][m] >= 0 alone marks a kept file.
std::optional<DayArchive::KeptMinutes> DayArchive::keptMinutes(const QDate& day, QString* why) const {
    auto file = openPlain(QDir(m_folder).filePath(indexFileName(day)), why);
    if (!file)
        return std::nullopt;
    const std::optional<IndexHead> head = readIndexHead(**file, day, why);
    if (!head)
        return std::nullopt;
    const Current current = currentRecords(head->records);
    KeptMinutes kept;
    for (int m = 0; m < kKeptMinutes; ++m) {
        kept.buy[m] = current.record[0][m] >= 0;
        kept.sell[m] = current.record[1][m] >= 0;
    }
    return kept;
}

bool DayArchive::readDay(const QDate& day, const std::function<bool(const KeptFile&)>& each,
                         QString* why) const {
    const QDir dir(m_folder);
    auto indexFile = openPlain(dir.filePath(indexFileName(day)), why);
    if (!indexFile)
        return false;
    const std::optional<IndexHead> head = readIndexHead(**indexFile, day, why);
    if (!head)
        return false;
    auto data = openPlain(dir.filePath(dataFileName(day)), why);
    if (!data)
        return false;
    if (quint64((*data)->size()) < head->dataSize) {
        failWith(why, QStringLiteral("자료 파일이 모자랍니다"));
        return false;
    }
    const Current current = currentRecords(head->records);
    // The files in time order; records are decoded in the order added (each
    // may need the one before it of its side), and handed on once it is
    // their turn: at once when they were added in time order.
    std::vector<int> order;
    // The order is minute by minute with side 0 before side 1, which gives the buy-before-sell
    // order readDay promises.
    for (int m = 0; m < kKeptMinutes; ++m)
        for (int side = 0; side < 2; ++side)
            if (current.record[side][m] >= 0)
                order.push_back(current.record[side][m]);
    size_t next = 0;
    std::map<int, KeptFile> waiting;
    QByteArray previous[2];
    // Records are visited in the order they were added. The loop stops once every current record
    // has been handed on.
    for (size_t i = 0; i < head->records.size() && next < order.size(); ++i) {
        const Record& r = head->records[i];
        const QString name = snapshotName(day, r.minute, r.side);
        (*data)->seek(qint64(r.offset));
        const QByteArray packed = (*data)->read(r.packedSize);
        if (packed.size() != qint64(r.packedSize)) {
            failWith(why, name + QStringLiteral(": 자료를 읽을 수 없습니다"));
            return false;
        }
        QString fault;
        std::optional<QByteArray> content =
            decompress(packed, r.contentSize,
                       (r.flags & kPrefixed) ? QByteArrayView(previous[r.side]) : QByteArrayView(), &fault);
        if (!content) {
            failWith(why, name + QStringLiteral(": 손상되었습니다: ") + fault);
            return false;
        }
        previous[r.side] = *content;
        // A later record took this side and minute. Its content still became previous[r.side]
        // above, because the next record of the side may depend on it.
        if (current.record[r.side][r.minute] != int(i))
            continue; // added again later
        // Decoded files wait here, keyed by record index, until their turn in order. If minute 2
        // was added before minute 1, minute 2 waits until minute 1 is decoded and both are then
        // handed on. A kRaw content is the file's own bytes; otherwise the envelope is built
        // around the payload.
        waiting.emplace(int(i),
                        KeptFile{name, (r.flags & kRaw) ? *content : encodeSnapshotEnvelope(*content)});
        while (next < order.size()) {
            const auto it = waiting.find(order[next]);
            if (it == waiting.end())
                break;
            const KeptFile file = std::move(it->second);
            waiting.erase(it);
            ++next;
            // Stopping at the callback's request is not a failure, so the result is true.
            if (!each(file))
                return true;
        }
    }
    return true;
}

QStringList DayArchive::extractDay(const QDate& day, const QString& outFolder, QStringList* problems) const {
    QStringList written;
    const auto report = [problems](const QString& line) {
        if (problems)
            *problems << line;
    };
    if (!QDir().mkpath(outFolder)) {
        report(QStringLiteral("폴더를 만들 수 없습니다: ") + outFolder);
        return written;
    }
    const QDir out(outFolder);
    QString why;
    const bool whole = readDay(
        day,
        [&](const KeptFile& file) {
            // The name is made from the index's numbers, never taken from a file.
            QString error;
            // A failed write returns false, which stops readDay early. readDay then returns true,
            // so only this write error is reported and the files written before it stay listed.
            if (!writeAside(out.filePath(file.name), file.bytes, &error)) {
                report(file.name + QStringLiteral(": 쓸 수 없습니다: ") + error);
                return false;
            }
            written << file.name;
            return true;
        },
        &why);
    // The day-level reason is reported only when readDay itself failed.
    if (!whole)
        report(QStringLiteral("%1: %2").arg(dayText(day), why));
    return written;
}

} // namespace vantorel
