#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <optional>

namespace vantorel::dataserver {

// How a synthetic day spreads its signals.
enum class DayShape {
    // As a real day: a stock is listed on a side from its first signal there,
    // with a count of 1; a few hundred stocks at 09:00, most of them by the
    // close; some on the buy side only, some on the sell side only, most on
    // both; a few busy all day, most quiet.
    Realistic,
    // The worst case for the code that reads a day: every stock on both sides
    // from 09:00 with a count of 1 to 5. The benchmarks measure on this one.
    Full,
};

// "realistic" or "full"; nothing for other text.
std::optional<DayShape> dayShapeNamed(const QString& name);

// A trading day of snapshots, made up on request: a fixed list of stocks
// (six-digit codes, Korean names) whose signal counts never fall through the
// day, in code order. Everything follows from the seed, the shape, the date
// and the minute.
class SyntheticDay {
public:
    SyntheticDay(int stocks, std::uint64_t seed, DayShape shape = DayShape::Realistic);

    // The snapshot text (UTF-8, CR LF lines, header first) of one side at one
    // minute from 09:00 (0) to 15:20 (380).
    QByteArray payload(QChar side, const QDate& date, int minuteOfDay);

    int stockCount() const { return int(m_codes.size()); }
    DayShape shape() const { return m_shape; }

private:
    struct Table {
        // counts[minute * stocks + stock] (0: not listed yet), and the second of
        // the day of the latest signal.
        QVector<std::int32_t> counts;
        QVector<std::int32_t> lastSignal;
    };
    // The buy side's table and the sell side's, made together: a stock's
    // character (which sides, how busy) holds for both.
    struct Day {
        Table sides[2];
    };
    const Table& table(QChar side, const QDate& date);
    Day fullDay(const QDate& date) const;
    Day realisticDay(const QDate& date) const;

    std::uint64_t m_seed;
    DayShape m_shape;
    QStringList m_codes;
    QList<QByteArray> m_names;
    QHash<QDate, Day> m_days;
};

inline constexpr int kMinutesPerDay = 381;

} // namespace vantorel::dataserver
