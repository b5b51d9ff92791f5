#include "snapshots/Utf8.h"

#include "common/CpuFeatures.h"

#include <bit>
#include <cstring>

#ifdef VANTOREL_AVX2_FORMS
#include <immintrin.h>
#endif

namespace vantorel {

namespace {

// Words are read and written whole below, low byte first: on other machines
// each byte is taken on its own.
constexpr bool kWordsLowByteFirst = std::endian::native == std::endian::little;

bool isContinuation(quint8 byte) {
    return (byte & 0xC0) == 0x80;
}

// Four bytes (the low half of the word) as four UTF-16 units.
quint64 widenFour(quint64 bytes) {
    bytes = (bytes | (bytes << 16)) & 0x0000FFFF0000FFFFull;
    return (bytes | (bytes << 8)) & 0x00FF00FF00FF00FFull;
}

// Walks the bytes as strict UTF-8 and, when `out` is given, writes their
// UTF-16 there (room for as many units as there are bytes); the units written,
// or -1 at the first byte that is not well-formed.
template <bool kWrite> qsizetype walkStrictUtf8(const quint8* in, qsizetype n, char16_t* out) {
    char16_t* const start = out;
    qsizetype i = 0;
    while (i < n) {
        if (kWordsLowByteFirst && i + 8 <= n) {
            // The next eight, as many taken as are ASCII before the first
            // byte that is not; all eight widened (the room is there).
            quint64 eight;
            std::memcpy(&eight, in + i, sizeof eight);
            const quint64 high = eight & 0x8080808080808080ull;
            const int ascii = high ? std::countr_zero(high) / 8 : 8;
            if constexpr (kWrite) {
                const quint64 units[2] = {widenFour(eight & 0xFFFFFFFFull), widenFour(eight >> 32)};
                std::memcpy(out, units, sizeof units);
                out += ascii;
            }
            i += ascii;
            if (ascii == 8)
                continue;
        }
        const quint8 lead = in[i];
        if (lead < 0x80) {
            if constexpr (kWrite)
                *out++ = lead;
            ++i;
        } else if (lead < 0xC2) {
            return -1; // a continuation byte alone, or an overlong form of ASCII
        } else if (lead < 0xE0) {
            if (i + 1 >= n || !isContinuation(in[i + 1]))
                return -1;
            if constexpr (kWrite)
                *out++ = char16_t(((lead & 0x1F) << 6) | (in[i + 1] & 0x3F));
            i += 2;
        } else if (lead < 0xF0) {
            // A run of them: a name's syllables follow one another.
            do {
                if (i + 2 >= n)
                    return -1;
                const quint8 first = in[i];
                const quint8 second = in[i + 1];
                // E0 needs A0..BF (else overlong); ED needs 80..9F (else a surrogate).
                const quint8 low = first == 0xE0 ? 0xA0 : 0x80;
                const quint8 high = first == 0xED ? 0x9F : 0xBF;
                if (second < low || second > high || !isContinuation(in[i + 2]))
                    return -1;
                if constexpr (kWrite)
                    *out++ = char16_t(((first & 0x0F) << 12) | ((second & 0x3F) << 6) | (in[i + 2] & 0x3F));
                i += 3;
            } while (i < n && (in[i] & 0xF0) == 0xE0);
        } else if (lead < 0xF5) {
            if (i + 3 >= n)
                return -1;
            const quint8 second = in[i + 1];
            // F0 needs 90..BF (else overlong); F4 needs 80..8F (else past U+10FFFF).
            const quint8 low = lead == 0xF0 ? 0x90 : 0x80;
            const quint8 high = lead == 0xF4 ? 0x8F : 0xBF;
            if (second < low || second > high || !isContinuation(in[i + 2]) || !isContinuation(in[i + 3]))
                return -1;
            if constexpr (kWrite) {
                const char32_t point = (char32_t(lead & 0x07) << 18) | (char32_t(second & 0x3F) << 12) |
                                       (char32_t(in[i + 2] & 0x3F) << 6) | char32_t(in[i + 3] & 0x3F);
                *out++ = char16_t(0xD800 + ((point - 0x10000) >> 10));
                *out++ = char16_t(0xDC00 + ((point - 0x10000) & 0x3FF));
            }
            i += 4;
        } else {
            return -1;
        }
    }
    return out - start;
}

#ifdef VANTOREL_AVX2_FORMS
// The check 32 bytes at a time, after Keiser and Lemire ("Validating UTF-8 in
// less than one instruction per byte", 2021). Every fault shows in a pair of
// bytes, told by three table look-ups (the first byte's high and low nibble,
// the second's high nibble) that each give the faults the nibble allows:
// a fault is there when all three allow it.
namespace pair {
constexpr char kTooShort = 1 << 0;  // 11______ followed by 0_______ or 11______
constexpr char kTooLong = 1 << 1;   // 0_______ 10______
constexpr char kOverlong3 = 1 << 2; // 11100000 100_____
constexpr char kTooLarge = 1 << 3;  // 11110100 1001____ or 101_____; 11110101 and up, 1001____ or 101_____
constexpr char kSurrogate = 1 << 4; // 11101101 101_____
constexpr char kOverlong2 = 1 << 5; // 1100000_ 10______
// These two share a bit: the first byte's low nibble tells them apart.
constexpr char kTooLarge1000 = 1 << 6; // 11110101 and up, 1000____
constexpr char kOverlong4 = 1 << 6;    // 11110000 1000____
// 10______ 10______: no fault where the second is a third or fourth byte.
constexpr char kTwoContinuations = char(1 << 7);
constexpr char kCarried = kTooShort | kTooLong | kTwoContinuations;
} // namespace pair

// The byte kDistance places before each of `bytes`, the last bytes of `before`
// coming first.
template <int kDistance>
__attribute__((target("avx2"))) inline __m256i earlier(__m256i bytes, __m256i before) {
    return _mm256_alignr_epi8(bytes, _mm256_permute2x128_si256(before, bytes, 0x21), 16 - kDistance);
}

// The faults of 32 bytes following `before`.
__attribute__((target("avx2"))) inline __m256i faultsOf(__m256i bytes, __m256i before) {
    using namespace pair;
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i previous = earlier<1>(bytes, before);
    const __m256i firstHigh = _mm256_shuffle_epi8(
        _mm256_setr_epi8(
            kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoContinuations,
            kTwoContinuations, kTwoContinuations, kTwoContinuations, kTooShort | kOverlong2, kTooShort,
            kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4, kTooLong,
            kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoContinuations,
            kTwoContinuations, kTwoContinuations, kTwoContinuations, kTooShort | kOverlong2, kTooShort,
            kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
        _mm256_and_si256(_mm256_srli_epi16(previous, 4), nibble));
    constexpr char kLarge = kCarried | kTooLarge | kTooLarge1000;
    const __m256i firstLow = _mm256_shuffle_epi8(
        _mm256_setr_epi8(kCarried | kOverlong3 | kOverlong2 | kOverlong4, kCarried | kOverlong2, kCarried,
                         kCarried, kCarried | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                         kLarge, kLarge, kLarge | kSurrogate, kLarge, kLarge,
                         kCarried | kOverlong3 | kOverlong2 | kOverlong4, kCarried | kOverlong2, kCarried,
                         kCarried, kCarried | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                         kLarge, kLarge, kLarge | kSurrogate, kLarge, kLarge),
        _mm256_and_si256(previous, nibble));
    constexpr char kContinuation1000 =
        kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4;
    constexpr char kContinuation1001 = kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge;
    constexpr char kContinuation101 = kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge;
    const __m256i secondHigh = _mm256_shuffle_epi8(
        _mm256_setr_epi8(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                         kTooShort, kContinuation1000, kContinuation1001, kContinuation101, kContinuation101,
                         kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                         kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kContinuation1000,
                         kContinuation1001, kContinuation101, kContinuation101, kTooShort, kTooShort,
                         kTooShort, kTooShort),
        _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    const __m256i pairFaults = _mm256_and_si256(_mm256_and_si256(firstHigh, firstLow), secondHigh);
    // A byte two after a three- or four-byte lead, or three after a
    // four-byte one, must be a continuation following one: exactly where
    // kTwoContinuations is no fault.
    const __m256i third = _mm256_subs_epu8(earlier<2>(bytes, before), _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(earlier<3>(bytes, before), _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i mustContinue =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(mustContinue, pairFaults);
}

// Whether the bytes are well-formed UTF-8, 32 at a time; the last few are
// read with zero bytes after them, which cut short any sequence left open.
__attribute__((target("avx2"))) bool isStrictUtf8Wide(const quint8* in, qsizetype n) {
    __m256i before = _mm256_setzero_si256();
    __m256i faults = _mm256_setzero_si256();
    qsizetype i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        // ASCII after ASCII has no fault; any ASCII byte stands for another
        // as the one before.
        if (_mm256_movemask_epi8(bytes) == 0 && _mm256_movemask_epi8(before) == 0)
            continue;
        faults = _mm256_or_si256(faults, faultsOf(bytes, before));
        before = bytes;
    }
    alignas(32) quint8 last[32] = {};
    if (i < n)
        std::memcpy(last, in + i, size_t(n - i));
    faults =
        _mm256_or_si256(faults, faultsOf(_mm256_load_si256(reinterpret_cast<const __m256i*>(last)), before));
    return _mm256_testz_si256(faults, faults);
}
#endif

} // namespace

std::optional<QString> decodeStrictUtf8(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    const qsizetype units = walkStrictUtf8<true>(reinterpret_cast<const quint8*>(bytes.data()), bytes.size(),
                                                 reinterpret_cast<char16_t*>(text.data()));
    if (units < 0)
        return std::nullopt;
    text.truncate(units);
    return text;
}

bool isStrictUtf8(QByteArrayView bytes) {
#ifdef VANTOREL_AVX2_FORMS
    if (hasAvx2())
        return isStrictUtf8Wide(reinterpret_cast<const quint8*>(bytes.data()), bytes.size());
#endif
    return walkStrictUtf8<false>(reinterpret_cast<const quint8*>(bytes.data()), bytes.size(), nullptr) >= 0;
}

} // namespace vantorel
