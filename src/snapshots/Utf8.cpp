#include "snapshots/Utf8.h"

#include <bit>
#include <cstring>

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
    return walkStrictUtf8<false>(reinterpret_cast<const quint8*>(bytes.data()), bytes.size(), nullptr) >= 0;
}

} // namespace vantorel
