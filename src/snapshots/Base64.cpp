#include "snapshots/Base64.h"

#include "common/CpuFeatures.h"

#include <array>
#include <bit>

#ifdef VANTOREL_AVX2_FORMS
#include <immintrin.h>
#endif

namespace vantorel {

namespace {

constexpr quint8 kSkip = 0xFF;

constexpr std::array<quint8, 256> sextets() {
    std::array<quint8, 256> table{};
    for (auto& value : table)
        value = kSkip;
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (quint8 i = 0; i < 64; ++i)
        table[quint8(alphabet[i])] = i;
    return table;
}

constexpr std::array<quint8, 256> kSextet = sextets();

#ifdef VANTOREL_AVX2_FORMS
// Thirty-two characters at `in` as the bytes they stand for, written at `out`
// (room for 32 is needed). Returns which of the characters are in the alphabet
// (bit k for the k-th): the whole groups of four before the first that is not
// are written as their three bytes each; what comes after them is scratch.
__attribute__((target("avx2"))) inline quint32 decodeThirtyTwo(const quint8* in, char* out) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i lowNibbles = _mm256_and_si256(text, _mm256_set1_epi8(0x0F));
    const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), _mm256_set1_epi8(0x0F));
    // A character is in the alphabet when its high nibble's class has no bit
    // in common with its low nibble's: high 2 ("+/") bit 0x01, 3 (digits)
    // 0x02, 4 and 6 ("A-O", "a-o") 0x04, 5 and 7 ("P-Z", "p-z") 0x08, any
    // other 0x10; a low nibble has the bits of the classes it is not in.
    const __m256i highClass =
        _mm256_shuffle_epi8(_mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                             0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08,
                                             0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10),
                            highNibbles);
    const __m256i lowClasses =
        _mm256_shuffle_epi8(_mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                             0x1A, 0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11,
                                             0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A),
                            lowNibbles);
    const __m256i inAlphabet =
        _mm256_cmpeq_epi8(_mm256_and_si256(highClass, lowClasses), _mm256_setzero_si256());
    // What each character's high nibble adds to make its sextet: "+" 19,
    // digits 4, capitals -65, small letters -71; "/" (its nibble made one
    // less) 16.
    const __m256i slash = _mm256_cmpeq_epi8(text, _mm256_set1_epi8('/'));
    const __m256i shift =
        _mm256_shuffle_epi8(_mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16,
                                             19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0),
                            _mm256_add_epi8(highNibbles, slash));
    const __m256i sextets = _mm256_add_epi8(text, shift);
    // Sextets a b c d (one group) to a << 6 | b and c << 6 | d, then to the
    // group's 24 bits, low byte first in each 32-bit lane.
    const __m256i pairs = _mm256_maddubs_epi16(sextets, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    // The three bytes of each group high byte first, twelve to each 128-bit
    // half, and the halves side by side.
    const __m256i ordered =
        _mm256_shuffle_epi8(groups, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                                     2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    const __m256i packed = _mm256_permutevar8x32_epi32(ordered, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
    return quint32(_mm256_movemask_epi8(inAlphabet));
}

// Where decodeBlocks() stopped: the next character to read, the next byte to
// write, and where reading whole blocks may go on (past the characters outside
// the alphabet that cut a group).
struct BlocksRead {
    qsizetype next;
    char* out;
    qsizetype resume;
};

// Decodes the n characters from the `next`-th on, which starts a group (no
// bits held), 32 at a time, as long as at least 48 are left and no group is
// cut by characters outside the alphabet; those are skipped wherever they
// stand between whole groups (an envelope's line breaks). Room for the 32
// bytes written: the output has 3n / 4 bytes and at most 3 next / 4 are
// written, which leaves at least 36.
__attribute__((target("avx2"))) BlocksRead decodeBlocks(const quint8* in, qsizetype n, qsizetype next,
                                                        char* out) {
    while (next + 48 <= n) {
        const quint32 inAlphabet = decodeThirtyTwo(in + next, out);
        if (inAlphabet == 0xFFFFFFFFu) {
            next += 32;
            out += 24;
            continue;
        }
        const int before = std::countr_one(inAlphabet);
        const quint32 after = inAlphabet >> before;
        const qsizetype pastSkipped = after ? next + before + std::countr_zero(after) : next + 32;
        next += 4 * (before / 4);
        out += 3 * (before / 4);
        if (before % 4 != 0)
            return {next, out, pastSkipped};
        next = pastSkipped;
    }
    return {next, out, n};
}
#endif

} // namespace

QByteArray decodeBase64(QByteArrayView text) {
    QByteArray bytes((text.size() * 3) / 4, Qt::Uninitialized);
    char* out = bytes.data();
    const auto* in = reinterpret_cast<const quint8*>(text.data());
    const qsizetype n = text.size();
    quint32 bits = 0;
    int held = 0; // bits in `bits` not written yet, always below 8
    qsizetype i = 0;
#ifdef VANTOREL_AVX2_FORMS
    // Whole blocks where they can be read, the rest as below.
    const bool wide = hasAvx2();
    qsizetype resume = 0;
#endif
    while (i < n) {
#ifdef VANTOREL_AVX2_FORMS
        if (wide && held == 0 && i >= resume && i + 48 <= n) {
            const BlocksRead read = decodeBlocks(in, n, i, out);
            i = read.next;
            out = read.out;
            resume = read.resume;
            continue;
        }
#endif
        if (held == 0 && i + 4 <= n) {
            const quint32 a = kSextet[in[i]], b = kSextet[in[i + 1]], c = kSextet[in[i + 2]],
                          d = kSextet[in[i + 3]];
            if (((a | b | c | d) & 0x80) == 0) { // all four in the alphabet
                const quint32 group = (a << 18) | (b << 12) | (c << 6) | d;
                *out++ = char(group >> 16);
                *out++ = char(group >> 8);
                *out++ = char(group);
                i += 4;
                continue;
            }
        }
        const quint32 sextet = kSextet[in[i++]];
        if (sextet == kSkip)
            continue;
        bits = (bits << 6) | sextet;
        held += 6;
        if (held >= 8) {
            held -= 8;
            *out++ = char(bits >> held);
            bits &= (1u << held) - 1;
        }
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

} // namespace vantorel
