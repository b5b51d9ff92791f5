/*
 * Reads and writes the day index's binary layout and packs snapshot contents with zstd. The writer
 * keeps its stocks sorted by key through stockFor, feeds each side's counts to SideSeries::append
 * as minutes arrive in time order (or rebuilds them with encode), and hands records and stocks to
 * encodeIndex. The reader checks the header and records with readIndexHead, maps them to minutes
 * with currentRecords and unpacks each stock's runs with decodeSeries against that map, so both
 * must agree on which minutes have a record. compress and decompress keep one zstd context per
 * thread and reset it on every call.
 */
#include "archive/DayFile.h"

#include "snapshots/DownloadPlan.h"
#include "snapshots/SnapshotFiles.h"

#include <QtEndian>

#include <zstd.h>

#include <algorithm>
#include <memory>

namespace vantorel::dayfile {

namespace {

// The level the figures were made with: fast enough to keep a minute
// in a millisecond or two, and the prefix does most of the work.
constexpr int kLevel = 3;

template <typename T> T readLe(const char* at) {
    return qFromLittleEndian<T>(at);
}

template <typename T> void appendLe(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Seven bits per byte, lowest first, with the high bit set on every byte but the last: 300 becomes
// 0xAC 0x02. A 64-bit value takes at most ten bytes.
void appendVarint(QByteArray& out, quint64 value) {
    char bytes[10];
    int n = 0;
    while (value >= 0x80) {
        bytes[n++] = char(value | 0x80);
        value >>= 7;
    }
    bytes[n++] = char(value);
    out.append(bytes, n);
}

// Moves at past the varint. It is false when the bytes end mid-number or when a tenth byte still
// says more follows.
bool readVarint(QByteArrayView bytes, qsizetype& at, quint64& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= bytes.size())
            return false;
        const quint8 b = quint8(bytes[at++]);
        value |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// Folds the sign into the lowest bit so small changes either way stay short: 0→0, -1→1, 1→2, -2→3.
quint64 zigzag(qint64 v) {
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

// The inverse of zigzag: 3 gives 1 ^ -1, that is -2.
qint64 unzigzag(quint64 v) {
    return qint64(v >> 1) ^ -qint64(v & 1);
}

struct CContextFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DContextFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

} // namespace

// Records are walked in the order added, so a later record for the same side and minute overwrites
// the earlier one's number, and the newest file of a minute is the current one.
Current currentRecords(const std::vector<Record>& records) {
    Current current;
    for (size_t i = 0; i < records.size(); ++i)
        current.record[records[i].side][records[i].minute] = int(i);
    return current;
}

// Reads from the file's current position, so the caller must have it at the start. Every count is
// bounded before it is multiplied, and the three sections must add up to the file's size exactly,
// so a short or padded index is refused before any record is trusted.
std::optional<IndexHead> readIndexHead(QFile& index, const QDate& day, QString* why) {
    const auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    const qint64 size = index.size();
    if (size < kHeaderSize || size > kLongestIndex)
        return fail(QStringLiteral("색인의 크기가 맞지 않습니다"));
    const QByteArray header = index.read(kHeaderSize);
    if (header.size() != kHeaderSize || !header.startsWith(kIndexMagic))
        return fail(QStringLiteral("보관 색인이 아닙니다"));
    const char* h = header.constData();
    IndexHead head;
    // The date is kept as the decimal number yyyymmdd. A number that is no date gives an invalid
    // QDate, which the comparison with day then refuses.
    head.date = QDate::fromString(QString::number(readLe<quint32>(h + 8)), QStringLiteral("yyyyMMdd"));
    const quint32 recordCount = readLe<quint32>(h + 12);
    head.dataSize = readLe<quint64>(h + 16);
    head.stockCount = readLe<quint32>(h + 24);
    head.seriesSize = readLe<quint32>(h + 28);
    if (head.date != day)
        return fail(QStringLiteral("색인의 날짜가 맞지 않습니다"));
    if (recordCount > kMostRecords || head.stockCount > kMostStocks)
        return fail(QStringLiteral("색인의 크기가 맞지 않습니다"));
    // With 762 records and 2000 stocks, the table starts at 40 + 762 × 28 = 21376 and the series
    // at 21376 + 2000 × 12 = 45376. The file must then be 45376 plus the series size long.
    head.tableAt = kHeaderSize + qint64(recordCount) * kRecordSize;
    head.seriesAt = head.tableAt + qint64(head.stockCount) * kTableEntrySize;
    if (head.seriesAt + qint64(head.seriesSize) != size)
        return fail(QStringLiteral("색인의 크기가 맞지 않습니다"));
    const QByteArray records = index.read(qint64(recordCount) * kRecordSize);
    if (records.size() != qint64(recordCount) * kRecordSize)
        return fail(QStringLiteral("색인을 읽을 수 없습니다"));
    head.records.reserve(recordCount);
    quint64 end = 0;
    for (quint32 i = 0; i < recordCount; ++i) {
        const char* r = records.constData() + qint64(i) * kRecordSize;
        Record record;
        record.minute = readLe<quint16>(r);
        record.side = quint8(r[2]);
        record.flags = quint8(r[3]);
        record.offset = readLe<quint64>(r + 4);
        record.packedSize = readLe<quint32>(r + 12);
        record.contentSize = readLe<quint32>(r + 16);
        record.digest = readLe<quint64>(r + 20);
        // Records follow each other in the data, within its counted size.
        if (record.minute >= kKeptMinutes || record.side > 1 || record.offset != end ||
            record.contentSize > kLongestSnapshotFile || record.packedSize == 0 ||
            record.offset + record.packedSize > head.dataSize)
            return fail(QStringLiteral("색인의 기록이 맞지 않습니다"));
        end = record.offset + record.packedSize;
        head.records.push_back(std::move(record));
    }
    // No bytes may be left unclaimed at the end of the counted data: with no records, dataSize
    // must be zero.
    if (end != head.dataSize)
        return fail(QStringLiteral("색인의 기록이 맞지 않습니다"));
    return head;
}

// current decides which minutes take a value: a minute with no record gets kNoFile and reads
// nothing, so the reader's map must match the one the writer encoded over. counts must not be
// null; name may be. Counts start at zero and each run adds its change: runs (10, 2) and (4, 1)
// give 5, 5, 7 over a side's first three recorded minutes.
bool decodeSeries(QByteArrayView bytes, const Current& current, QByteArray* name,
                  std::array<std::array<qint32, kKeptMinutes>, 2>* counts) {
    qsizetype at = 0;
    quint64 nameSize = 0;
    // The length is checked against what is left, so the slice never reaches past the end.
    if (!readVarint(bytes, at, nameSize) || nameSize > quint64(bytes.size() - at))
        return false;
    if (name)
        *name = bytes.sliced(at, qsizetype(nameSize)).toByteArray();
    at += qsizetype(nameSize);
    for (int side = 0; side < 2; ++side) {
        qint64 value = 0;
        quint64 run = 0;
        for (int m = 0; m < kKeptMinutes; ++m) {
            if (current.record[side][m] < 0) {
                (*counts)[side][m] = StockDaySeries::kNoFile;
                continue;
            }
            if (run == 0) {
                quint64 change = 0;
                if (!readVarint(bytes, at, change) || !readVarint(bytes, at, run) || run == 0)
                    return false;
                value += unzigzag(change);
                // A running count outside 0…INT32_MAX is damage, not a count.
                if (value < 0 || value > std::numeric_limits<qint32>::max())
                    return false;
            }
            (*counts)[side][m] = qint32(value);
            --run;
        }
        // A run that reaches past the side's last recorded minute, or bytes left after both sides,
        // means the series does not fit this map.
        if (run != 0)
            return false;
    }
    return at == bytes.size();
}

// Big-endian packing makes numeric order match byte order: code "000001" becomes 0x303030303031.
// The code must hold at least six bytes.
quint64 codeKey(QByteArrayView code) {
    quint64 key = 0;
    for (const char c : code.first(6))
        key = key << 8 | quint8(c);
    return key;
}

// The last byte comes from the key's lowest eight bits; any bits above the lowest 48 are dropped.
QByteArray keyCode(quint64 key) {
    QByteArray code(6, Qt::Uninitialized);
    for (int i = 5; i >= 0; --i, key >>= 8)
        code[i] = char(key & 0xff);
    return code;
}

// Binary search over the key order the vector keeps; a missing stock is inserted at that spot, so
// the order holds. Only pointers move on insert, so a reference returned earlier stays valid.
StockCounts& stockFor(Stocks& stocks, quint64 key, bool* added) {
    const auto at =
        std::lower_bound(stocks.begin(), stocks.end(), key,
                         [](const std::unique_ptr<StockCounts>& s, quint64 k) { return s->key < k; });
    if (added)
        *added = at == stocks.end() || (*at)->key != key;
    if (at != stocks.end() && (*at)->key == key)
        return **at;
    auto stock = std::make_unique<StockCounts>();
    stock->key = key;
    return **stocks.insert(at, std::move(stock));
}

// Equal counts lengthen the open run. A different count closes the run into closed and opens a new
// one whose change is taken from the previous value. Feeding 5, 5, 7 leaves (10, 2) in closed and
// an open run of change 2, length 1. The first call starts from value 0.
void SideSeries::append(qint32 count) {
    if (run > 0 && count == value) {
        ++run;
        return;
    }
    // A run is its change, then its length once it ends.
    if (run > 0) {
        appendVarint(closed, zigzag(change));
        appendVarint(closed, run);
    }
    change = qint64(count) - value;
    value = count;
    run = 1;
}

// Starts over from zero and appends counts only at minutes with a record, giving the same runs as
// appending those minutes in time order.
void SideSeries::encode(const std::array<int, kKeptMinutes>& records) {
    closed.clear();
    value = 0;
    change = 0;
    run = 0;
    for (int m = 0; m < kKeptMinutes; ++m)
        if (records[m] >= 0)
            append(counts[m]);
}

// Writes the open run without closing it, so append can still lengthen it after the index is
// written.
void SideSeries::writeTo(QByteArray& out) const {
    out.append(closed);
    if (run > 0) {
        appendVarint(out, zigzag(change));
        appendVarint(out, run);
    }
}

// The series are built first so each table entry can hold its stock's offset within the series
// area. The stocks must already be in key order, as stockFor keeps them. The header fields follow
// the order readIndexHead reads: 8 + 4 + 4 + 8 + 4 + 4 + 8 = 40 bytes.
QByteArray encodeIndex(const QDate& day, quint64 dataSize, const std::vector<Record>& records,
                       const Stocks& stocks) {
    QByteArray series;
    QByteArray table;
    table.reserve(qsizetype(stocks.size()) * kTableEntrySize);
    series.reserve(qsizetype(stocks.size()) * 128);
    for (const auto& stock : stocks) {
        table.append(keyCode(stock->key));
        // Two zero bytes bring the entry to twelve: six of code, two of padding and four of
        // offset.
        appendLe<quint16>(table, 0);
        appendLe<quint32>(table, quint32(series.size()));
        appendVarint(series, quint64(stock->name.size()));
        series.append(stock->name);
        stock->sides[0].writeTo(series);
        stock->sides[1].writeTo(series);
    }
    QByteArray out;
    out.reserve(kHeaderSize + qsizetype(records.size()) * kRecordSize + table.size() + series.size());
    out.append(kIndexMagic, 8);
    appendLe<quint32>(out, quint32(day.toString(QStringLiteral("yyyyMMdd")).toUInt()));
    appendLe<quint32>(out, quint32(records.size()));
    appendLe<quint64>(out, dataSize);
    appendLe<quint32>(out, quint32(stocks.size()));
    appendLe<quint32>(out, quint32(series.size()));
    appendLe<quint64>(out, 0);
    for (const Record& r : records) {
        appendLe<quint16>(out, r.minute);
        out.append(char(r.side));
        out.append(char(r.flags));
        appendLe<quint64>(out, r.offset);
        appendLe<quint32>(out, r.packedSize);
        appendLe<quint32>(out, r.contentSize);
        appendLe<quint64>(out, r.digest);
    }
    out.append(table);
    out.append(series);
    return out;
}

// Side 0 is a buy file and 1 a sell file. The result is nothing when the name does not parse or
// its time is not a kept minute.
std::optional<SnapshotName> parseSnapshotName(const QString& fileName) {
    const std::optional<SnapshotFileName> name = readSnapshotFileName(fileName);
    if (!name)
        return std::nullopt;
    const int minute = keptMinuteIndex(timeOfDayNumber(name->slot));
    if (minute < 0)
        return std::nullopt;
    return SnapshotName{name->slot.date(), minute, name->buy ? 0 : 1};
}

// The inverse of parseSnapshotName: a minute whose time is 1520 gives 15:20, by 1520 / 100 and
// 1520 % 100.
QString snapshotName(const QDate& day, int minute, int side) {
    const int hhmm = keptMinuteTime(minute);
    const QString stem = slotStem(QDateTime(day, QTime(hhmm / 100, hhmm % 100)));
    return side == 0 ? buyFileName(stem) : sellFileName(stem);
}

// One context per thread, with session and parameters reset on each call, so no level or prefix
// carries over from the last frame. A prefix referenced this way serves only the next frame. The
// buffer is compressBound long, so the one-shot call cannot run out of room. One-shot compression
// writes the content size into the frame header, which decompress checks.
std::optional<QByteArray> compress(QByteArrayView content, QByteArrayView prefix, QString* why) {
    thread_local std::unique_ptr<ZSTD_CCtx, CContextFree> context(ZSTD_createCCtx());
    ZSTD_CCtx* c = context.get();
    ZSTD_CCtx_reset(c, ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, kLevel);
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    if (!prefix.isEmpty())
        ZSTD_CCtx_refPrefix(c, prefix.data(), size_t(prefix.size()));
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(content.size()))), Qt::Uninitialized);
    const size_t n =
        ZSTD_compress2(c, out.data(), size_t(out.size()), content.data(), size_t(content.size()));
    if (ZSTD_isError(n)) {
        if (why)
            *why = QString::fromLatin1(ZSTD_getErrorName(n));
        return std::nullopt;
    }
    out.truncate(qsizetype(n));
    return out;
}

std::optional<QByteArray> decompress(QByteArrayView packed, qint64 contentSize, QByteArrayView prefix,
                                     QString* why) {
    thread_local std::unique_ptr<ZSTD_DCtx, DContextFree> context(ZSTD_createDCtx());
    ZSTD_DCtx* d = context.get();
    ZSTD_DCtx_reset(d, ZSTD_reset_session_and_parameters);
    // The frames are ours: a window larger than a snapshot file is damage.
    ZSTD_DCtx_setParameter(d, ZSTD_d_windowLogMax, 27);
    if (!prefix.isEmpty())
        ZSTD_DCtx_refPrefix(d, prefix.data(), size_t(prefix.size()));
    // The record's content size must equal the frame's declared one. A frame without a declared
    // size, or bytes that are no frame, give a value that cannot match.
    const unsigned long long declared = ZSTD_getFrameContentSize(packed.data(), size_t(packed.size()));
    if (declared != (unsigned long long)contentSize) {
        if (why)
            *why = QStringLiteral("압축된 기록의 크기가 맞지 않습니다");
        return std::nullopt;
    }
    QByteArray out(contentSize, Qt::Uninitialized);
    ZSTD_inBuffer in{packed.data(), size_t(packed.size()), 0};
    ZSTD_outBuffer o{out.data(), size_t(out.size()), 0};
    // One call into a buffer exactly the content's size: left at 0 means the frame ended and its
    // checksum passed, and in.pos at the end means nothing follows the frame. The prefix must be
    // the one the content was compressed against.
    const size_t left = ZSTD_decompressStream(d, &o, &in);
    if (ZSTD_isError(left) || left != 0 || o.pos != size_t(contentSize) || in.pos != in.size) {
        if (why)
            *why = ZSTD_isError(left) ? QString::fromLatin1(ZSTD_getErrorName(left))
                                      : QStringLiteral("압축된 기록이 끝까지 있지 않습니다");
        return std::nullopt;
    }
    return out;
}

} // namespace vantorel::dayfile
