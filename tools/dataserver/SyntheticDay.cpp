/*
 * Generates deterministic synthetic stock lists and per-minute signal tables, then renders one
 * minute of one side as a CSV payload. The constructor draws distinct six-digit codes with names;
 * fullDay or realisticDay fills two tables, buy at index 0 and sell at index 1, with cumulative
 * counts and last-signal seconds stored at minute * n + stock. table keeps a few days by date, and
 * payload reads one minute from it. Every random stream is seeded by mixing seed, date, side and
 * stock index, so equal inputs give equal bytes.
 */
#include "SyntheticDay.h"

#include <cmath>
#include <random>
#include <set>

namespace vantorel::dataserver {

namespace {

const char* const kPrefixes[] = {
    "삼성",     "현대", "엘지",   "에스케이", "한화", "롯데",   "포스코", "카카오", "네이버",
    "셀트리온", "신한", "하나",   "두산",     "기아", "한국",   "대한",   "동아",   "미래",
    "우리",     "대우", "코오롱", "효성",     "농심", "오리온", "한미",   "유한",   "녹십자",
    "아모레",   "고려", "동원",   "태광",     "세아", "풍산",   "한샘",   "이마트", "케이티"};
const char* const kSuffixes[] = {"전자",   "화학",     "바이오", "건설",       "제약",      "금융", "중공업",
                                 "에너지", "통신",     "물산",   "홀딩스",     "반도체",    "식품", "해운",
                                 "증권",   "생명",     "화재",   "소재",       "테크",      "정밀", "산업",
                                 "씨앤씨", "로보틱스", "엔터",   "디스플레이", "머티리얼즈"};

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    // splitmix64 over the pair: a cheap, well-spread seed for each sub-stream.
    std::uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

std::optional<DayShape> dayShapeNamed(const QString& name) {
    // Any other name gives nothing, for the caller to reject.
    if (name == QLatin1String("realistic"))
        return DayShape::Realistic;
    if (name == QLatin1String("full"))
        return DayShape::Full;
    return std::nullopt;
}

SyntheticDay::SyntheticDay(int stocks, std::uint64_t seed, DayShape shape)
    : m_seed(seed)
    , m_shape(shape) {
    std::mt19937_64 rng(mix(seed, 1));
    std::set<int> codes;
    // Codes fall in 5..999994; the set drops duplicates and iterates ascending, so m_codes is
    // sorted and drawing repeats until there are stocks distinct codes.
    while (int(codes.size()) < stocks)
        codes.insert(int(rng() % 999990) + 5);
    for (const int code : codes) {
        // Zero-padded to six digits: 5 becomes "000005".
        m_codes << QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0'));
        QByteArray name = kPrefixes[rng() % std::size(kPrefixes)];
        name += kSuffixes[rng() % std::size(kSuffixes)];
        // About one name in eight gets the extra suffix.
        if (rng() % 8 == 0)
            name += "우";
        m_names << name;
    }
}

// Every stock is listed on both sides from minute 0, since counts start at 1 to 5 and only grow.
SyntheticDay::Day SyntheticDay::fullDay(const QDate& date) const {
    const int n = stockCount();
    Day day;
    for (int side = 0; side < 2; ++side) {
        Table& t = day.sides[side];
        t.counts.resize(qsizetype(n) * kMinutesPerDay);
        t.lastSignal.resize(qsizetype(n) * kMinutesPerDay);
        const std::uint64_t daySeed =
            mix(mix(m_seed, std::uint64_t(date.toJulianDay())), side == 0 ? 'B' : 'S');
        for (int s = 0; s < n; ++s) {
            std::mt19937_64 rng(mix(daySeed, std::uint64_t(s)));
            // Most stocks are quiet, a few are busy.
            const double rate = 0.02 + 2.5 * std::pow(std::uniform_real_distribution<double>(0, 1)(rng), 4.0);
            std::poisson_distribution<int> arrivals(rate);
            std::int32_t count = 1 + int(rng() % 5);
            // Seconds since midnight; minute 15 with second 30 gives 33330, which payload prints
            // as 091530.
            std::int32_t last = 9 * 3600 + int(rng() % 60);
            for (int m = 0; m < kMinutesPerDay; ++m) {
                const int added = arrivals(rng);
                if (added > 0) {
                    count += added;
                    last = 9 * 3600 + m * 60 + int(rng() % 60);
                }
                t.counts[qsizetype(m) * n + s] = count;
                t.lastSignal[qsizetype(m) * n + s] = last;
            }
        }
    }
    return day;
}

SyntheticDay::Day SyntheticDay::realisticDay(const QDate& date) const {
    const int n = stockCount();
    Day day;
    for (Table& t : day.sides) {
        // Zero: not listed.
        t.counts.fill(0, qsizetype(n) * kMinutesPerDay);
        t.lastSignal.fill(0, qsizetype(n) * kMinutesPerDay);
    }
    const std::uint64_t daySeed = mix(mix(m_seed, std::uint64_t(date.toJulianDay())), 'R');
    std::uniform_real_distribution<double> unit(0, 1);
    // How long a quiet stock waits for its first signal on a side, in minutes.
    std::exponential_distribution<double> firstWait(1.0 / 110);
    for (int s = 0; s < n; ++s) {
        std::mt19937_64 rng(mix(daySeed, std::uint64_t(s)));
        // Which sides the stock is ever seen on: a few never, some one only, most both.
        const double kind = unit(rng);
        // By kind: below 0.06 neither side, 0.06 to 0.18 buy only, 0.18 to 0.88 both, from 0.88
        // sell only.
        const bool onSide[2] = {kind >= 0.06 && kind < 0.88, kind >= 0.18};
        // A few stocks are busy all day, with most of them there from the opening.
        const bool busy = unit(rng) < 0.04;
        const double u = unit(rng);
        // Busy stocks draw 0.4 to 2.5 arrivals per minute; quiet ones 0.004 to 0.084, skewed low
        // by the square.
        const double rate = busy ? 0.4 + 2.1 * u : 0.004 + 0.08 * u * u;
        for (int side = 0; side < 2; ++side) {
            // Drawn for both sides alike, so that one side's draws never shift the other's.
            const double sideRate = rate * (0.4 + 1.2 * unit(rng));
            const bool atOpening = unit(rng) < (busy ? 0.6 : 0.07);
            const double wait = firstWait(rng);
            if (!onSide[side])
                continue;
            // Opening stocks start at minute 0; others at 1 + floor(wait), so a wait of 42.7
            // starts at minute 43. A start past the day's last minute leaves the stock unlisted on
            // that side.
            const double firstAt = atOpening ? 0 : 1 + std::floor(wait);
            if (firstAt >= kMinutesPerDay)
                continue;
            const int first = int(firstAt);
            Table& t = day.sides[side];
            std::poisson_distribution<int> arrivals(sideRate);
            std::int32_t count = 1;
            std::int32_t last = 9 * 3600 + first * 60 + int(rng() % 60);
            for (int m = first; m < kMinutesPerDay; ++m) {
                // The first minute always shows count 1, with no arrival draw.
                if (m > first) {
                    const int added = arrivals(rng);
                    if (added > 0) {
                        count += added;
                        last = 9 * 3600 + m * 60 + int(rng() % 60);
                    }
                }
                t.counts[qsizetype(m) * n + s] = count;
                t.lastSignal[qsizetype(m) * n + s] = last;
            }
        }
    }
    return day;
}

const SyntheticDay::Table& SyntheticDay::table(QChar side, const QDate& date) {
    auto it = m_days.find(date);
    if (it == m_days.end()) {
        // More than four cached days are dropped all at once before the new day is built.
        if (m_days.size() > 4)
            m_days.clear();
        it = m_days.insert(date, m_shape == DayShape::Full ? fullDay(date) : realisticDay(date));
    }
    // 'B' selects the buy table; any other side letter selects the sell table.
    return it->sides[side == QLatin1Char('B') ? 0 : 1];
}

QByteArray SyntheticDay::payload(QChar side, const QDate& date, int minuteOfDay) {
    const Table& t = table(side, date);
    const int n = stockCount();
    // Lines end in CRLF; rows follow code order and skip stocks with a zero count in that minute.
    QByteArray out = "Time,Stock Code,Stock Name,Occurrences\r\n";
    out.reserve(n * 40);
    for (int s = 0; s < n; ++s) {
        const qsizetype at = qsizetype(minuteOfDay) * n + s;
        if (t.counts[at] == 0)
            continue;
        const int sec = t.lastSignal[at];
        // Each of hour, minute and second is written as exactly two digits.
        for (const int part : {sec / 3600, sec / 60 % 60, sec % 60}) {
            out += char('0' + part / 10);
            out += char('0' + part % 10);
        }
        out += ',';
        out += m_codes[s].toLatin1();
        out += ',';
        out += m_names[s];
        out += ',';
        out += QByteArray::number(t.counts[at]);
        out += "\r\n";
    }
    return out;
}

} // namespace vantorel::dataserver
