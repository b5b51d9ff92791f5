#include "live/StockSearch.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <vector>

namespace vantorel {

namespace {

constexpr char16_t kFirstSyllable = 0xAC00;
constexpr char16_t kLastSyllable = 0xD7A3;
// Syllables per initial consonant: 21 vowels × 28 finals.
constexpr int kSyllablesPerInitial = 21 * 28;

// The 19 initial consonants as a keyboard's input method types them
// (compatibility jamo), in the order of the syllable blocks.
constexpr std::array<char16_t, 19> kInitials = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                                0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                                0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

// The initial's place in the syllable blocks, or -1 for a character that is
// not an initial consonant.
int initialIndex(char16_t c) {
    if (c >= 0x1100 && c <= 0x1112) // the conjoining initials, as some input methods send them
        return c - 0x1100;
    if (c < kInitials.front() || c > kInitials.back())
        return -1;
    const auto at = std::lower_bound(kInitials.begin(), kInitials.end(), c);
    return at != kInitials.end() && *at == c ? int(at - kInitials.begin()) : -1;
}

// A query prepared once: for each character, the initial it stands for or -1.
struct Pattern {
    QStringView text;
    std::vector<int> initials;
};

bool matchesAt(const Pattern& pattern, QStringView name, qsizetype at) {
    for (qsizetype i = 0; i < pattern.text.size(); ++i) {
        const char16_t n = name[at + i].unicode();
        const char16_t q = pattern.text[i].unicode();
        if (n == q)
            continue;
        const int initial = pattern.initials[size_t(i)];
        if (initial < 0 || n < kFirstSyllable || n > kLastSyllable ||
            (n - kFirstSyllable) / kSyllablesPerInitial != initial)
            return false;
    }
    return true;
}

// 0 name start, 1 later in the name, -1 nowhere.
int nameMatch(const Pattern& pattern, QStringView name) {
    const qsizetype last = name.size() - pattern.text.size();
    for (qsizetype at = 0; at <= last; ++at) {
        if (matchesAt(pattern, name, at))
            return at == 0 ? 0 : 1;
    }
    return -1;
}

} // namespace

QList<StockEntry> findStocks(const QString& query, const QList<StockEntry>& stocks, int limit) {
    if (query.isEmpty() || limit <= 0)
        return {};
    Pattern pattern{query, {}};
    pattern.initials.reserve(size_t(query.size()));
    for (const QChar c : query)
        pattern.initials.push_back(initialIndex(c.unicode()));

    // Exact code, code prefix, name start, inside the name.
    std::array<std::vector<const StockEntry*>, 4> groups;
    for (const StockEntry& stock : stocks) {
        int group = -1;
        if (stock.code == query)
            group = 0;
        else if (stock.code.startsWith(query))
            group = 1;
        else if (const int at = nameMatch(pattern, stock.name); at >= 0)
            group = 2 + at;
        if (group >= 0)
            groups[size_t(group)].push_back(&stock);
    }

    QList<StockEntry> offers;
    QSet<QString> offered;
    for (std::vector<const StockEntry*>& group : groups) {
        std::stable_sort(group.begin(), group.end(),
                         [](const StockEntry* a, const StockEntry* b) { return a->code < b->code; });
        for (const StockEntry* stock : group) {
            if (offers.size() >= limit)
                return offers;
            if (offered.contains(stock->code))
                continue;
            offered.insert(stock->code);
            offers.append(*stock);
        }
    }
    return offers;
}

} // namespace vantorel
