#pragma once

#include "archive/DayArchive.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The two files of a kept day, shared by the archive's reader and writer.
//
// "YYYYMMDD.vday", the data: one zstd frame per snapshot file added, in the
// order added, each the file's payload (or its raw bytes) compressed against
// the same side's previous content when the record says so. Only the first
// dataSize bytes count: whatever a cut left after them is ignored.
//
// "YYYYMMDD.vidx", the index, replaced whole (written aside and renamed) after
// each file added, little-endian:
//   header (40 bytes): "VTDAYIX1", yyyymmdd u32, record count u32, dataSize
//     u64, stock count u32, series size u32, reserved u64
//   records (28 bytes each, in the order added): minute index u16, side u8
//     (0 buy, 1 sell), flags u8, offset u64, packed size u32, content size
//     u32, the file's first 8 bytes of SHA-1 (to tell a file added again)
//   stock table (12 bytes each, by code): code (6 ASCII bytes), 0 u16, offset
//     of the stock's series u32
//   series: per stock a varint name length and the UTF-8 name, then for the
//     buy side and the sell side runs (zigzag varint change of the count,
//     length varint) over the minutes that side has a file kept, in time order.
namespace vantorel::dayfile {

inline constexpr char kIndexMagic[] = "VTDAYIX1";
inline constexpr qint64 kHeaderSize = 40;
inline constexpr qint64 kRecordSize = 28;
inline constexpr qint64 kTableEntrySize = 12;
// A day has 762 files; more records than this is no index of ours.
inline constexpr quint32 kMostRecords = 100000;
inline constexpr quint32 kMostStocks = 1000000;
inline constexpr qint64 kLongestIndex = 256 * 1024 * 1024;

enum Flag : quint8 {
    // The content is the file's raw bytes, not a payload to encode again.
    kRaw = 1,
    // Compressed against the previous record of the same side.
    kPrefixed = 2,
};

struct Record {
    quint16 minute = 0;
    quint8 side = 0;
    quint8 flags = 0;
    quint64 offset = 0;
    quint32 packedSize = 0;
    quint32 contentSize = 0;
    quint64 digest = 0; // the file's first 8 bytes of SHA-1
};

// One side of a stock over the day: the counts (only minutes with that
// side's file matter) and their runs as the index writes them, kept up as
// minutes come in time order so that writing the index costs a copy.
struct SideSeries {
    std::array<qint32, kKeptMinutes> counts{};
    QByteArray closed; // the runs that have ended
    qint64 value = 0;  // the open run's count,
    qint64 change = 0; // its change from the run before,
    quint64 run = 0;   // and its length

    // The next minute with this side's file kept.
    void append(qint32 count);
    // The runs again over the minutes that have a record.
    void encode(const std::array<int, kKeptMinutes>& records);
    void writeTo(QByteArray& out) const;
};
// A six-byte code as a number that sorts as the code does.
quint64 codeKey(QByteArrayView code);
QByteArray keyCode(quint64 key);

struct StockCounts {
    quint64 key = 0;
    QByteArray name;
    std::array<SideSeries, 2> sides;
    // The writer's marks while it reads a file: the file's number when the
    // stock's line was met, and whether the file listed it first.
    quint64 seenIn = 0;
    bool fresh = false;
};
// By key; pointers, so that a stock listed late moves no series.
using Stocks = std::vector<std::unique_ptr<StockCounts>>;
// The stock of that key, added (in its place) when missing.
StockCounts& stockFor(Stocks& stocks, quint64 key, bool* added = nullptr);

struct IndexHead {
    QDate date;
    quint64 dataSize = 0;
    std::vector<Record> records;
    quint32 stockCount = 0;
    quint32 seriesSize = 0;
    qint64 tableAt = 0;
    qint64 seriesAt = 0;
};

// Whether each side has a file kept at each minute, and which record holds it.
struct Current {
    std::array<std::array<int, kKeptMinutes>, 2> record; // -1: none
    Current() {
        for (auto& side : record)
            side.fill(-1);
    }
};
Current currentRecords(const std::vector<Record>& records);

// The header and records of an open index, checked against the file's size;
// nothing with why when it is no index of the day.
std::optional<IndexHead> readIndexHead(QFile& index, const QDate& day, QString* why);

// Reads the series of one stock at [begin, end) of the series area into out.
bool decodeSeries(QByteArrayView bytes, const Current& current, QByteArray* name,
                  std::array<std::array<qint32, kKeptMinutes>, 2>* counts);

QByteArray encodeIndex(const QDate& day, quint64 dataSize, const std::vector<Record>& records,
                       const Stocks& stocks);

// The file's name says the day, minute index and side; nothing for another name.
struct SnapshotName {
    QDate day;
    int minute = 0;
    int side = 0;
};
std::optional<SnapshotName> parseSnapshotName(const QString& fileName);
QString snapshotName(const QDate& day, int minute, int side);

// zstd with a prefix: nothing with why on failure.
std::optional<QByteArray> compress(QByteArrayView content, QByteArrayView prefix, QString* why);
std::optional<QByteArray> decompress(QByteArrayView packed, qint64 contentSize, QByteArrayView prefix,
                                     QString* why);

} // namespace vantorel::dayfile
