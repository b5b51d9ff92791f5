#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace vantorel {

// The trading minutes a kept day covers: 09:00 (index 0) to 15:20 (index 380).
inline constexpr int kKeptMinutes = 381;
// The minute's index from 09:00, or -1 outside 09:00–15:20 (hhmm: hour × 100 + minute).
int keptMinuteIndex(int hhmm);
// hour × 100 + minute of the index (0–380).
int keptMinuteTime(int index);

// One stock through one kept day, as the day's index holds it: for each minute
// from 09:00 the count of the buy file (총매수) and of the sell file (총매도),
// as the single-stock window reads them (the first line of the code with four
// fields, the count field as a whole number, 0 when it is none).
struct StockDaySeries {
    // That side's file of that minute is not kept.
    static constexpr qint32 kNoFile = -1;

    QDate date;
    QString code;
    // The name the day's first file listing the stock gives; empty when the
    // stock is listed in no file of the day.
    QString name;
    // kNoFile where the minute's file is not kept; 0 where the file is kept
    // but does not list the stock.
    std::array<qint32, kKeptMinutes> buy{};
    std::array<qint32, kKeptMinutes> sell{};
};

// A kept day as `archive list` names it.
struct KeptDay {
    QDate date;
    qint64 bytes = 0; // on disk, data and index together
    int files = 0;    // snapshot files kept
};

// One snapshot file as it came in: its name ("B"/"S" + "YYYYMMDD_HHMM" +
// ".dat") and its bytes, byte for byte.
struct KeptFile {
    QString name;
    QByteArray bytes;
};

// The days the program saw, kept in a folder of their own: per day a data file
// (each snapshot file's decoded payload, or its raw bytes when re-encoding the
// payload would not give them back, compressed with zstd against the same
// side's previous minute) and an index (which files are kept, and each stock's
// minute series of both counts, readable without decompressing the day).
//
// Every read is bounded and hostile-safe: a damaged day is named (in `why` or
// `problems`) and skipped, a foreign file in the folder is ignored. Reads never
// write. Safe to use from several threads at once (it holds only the folder).
class DayArchive {
public:
    explicit DayArchive(QString folder);

    const QString& folder() const { return m_folder; }

    // The days kept whose index reads, oldest first. Days whose index is
    // damaged are named in *problems (when given), one line each.
    QList<QDate> days(QStringList* problems = nullptr) const;
    // The same days with their sizes on disk and number of files.
    QList<KeptDay> keptDays(QStringList* problems = nullptr) const;

    // One stock's minute series of one day, from the day's index alone (the
    // data file is not read). Nothing, with the reason in *why, when the day
    // is not kept or its index is damaged; a stock the day never listed gives
    // a series of zeros (and kNoFile where no file was kept).
    std::optional<StockDaySeries> stockSeries(const QDate& day, const QString& code,
                                              QString* why = nullptr) const;
    // Every stock the day lists, by code, from the index alone.
    std::optional<QList<StockDaySeries>> daySeries(const QDate& day, QString* why = nullptr) const;
    // Which minutes have each side's file kept, by minute index.
    struct KeptMinutes {
        std::array<bool, kKeptMinutes> buy{};
        std::array<bool, kKeptMinutes> sell{};
    };
    std::optional<KeptMinutes> keptMinutes(const QDate& day, QString* why = nullptr) const;

    // Calls `each` with every kept file of the day in time order (a minute's
    // buy file before its sell file), byte for byte as it came, decompressing
    // as it goes (the day is never held whole). Returns false with the reason
    // in *why when the day is not kept or its data is damaged; the files before
    // the damage have been given. `each` returns false to stop early.
    bool readDay(const QDate& day, const std::function<bool(const KeptFile&)>& each,
                 QString* why = nullptr) const;

    // Writes the day's files into outFolder (made when missing) in the layout
    // `vantorel-cli follow` writes, each written aside and renamed; returns the
    // names written. Problems (a damaged day, a file that cannot be written)
    // are named in *problems. Nothing is written outside outFolder.
    QStringList extractDay(const QDate& day, const QString& outFolder, QStringList* problems = nullptr) const;

    // The day's two files' names in the folder.
    static QString dataFileName(const QDate& day);
    static QString indexFileName(const QDate& day);

private:
    QString m_folder;
};

} // namespace vantorel
