/*
 * Decodes code page 949 on Windows with a table of every lead and trail pair's character, built
 * once from MultiByteToWideChar. The decoder then walks the bytes. ASCII passes through, and 0x80
 * and 0xFF map to fixed code points. A lead followed by a byte that may trail is looked up as a
 * pair. Any other byte becomes U+FFFD, and the byte after it is read on its own.
 */
#include "snapshots/CodePage949.h"

#include <array>

#include <windows.h>

namespace vantorel {

namespace {

constexpr char16_t kSubstitute = 0xFFFD;
constexpr int kFirstLead = 0x81;
constexpr int kLastLead = 0xFE;
constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFE;
constexpr int kTrails = kLastTrail - kFirstTrail + 1;

bool mayTrail(unsigned char byte) {
    return byte >= kFirstTrail && byte <= kLastTrail && byte != 0x7F;
}

// Every pair of the code page, asked of Windows once: its character, or the
// substitute where Windows has none.
class PairTable {
public:
    PairTable() {
        for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
            for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                wchar_t decoded[2];
                // With MB_ERR_INVALID_CHARS an undecodable pair makes the call fail with 0 rather
                // than giving a default character. Only a count of 1 is accepted, so a pair that
                // yields two UTF-16 units also becomes the substitute.
                const int n = ::MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, pair, 2, decoded, 2);
                // Entries whose trail is 0x7F are filled with the substitute, since 0x7F can never
                // trail.
                m_table[index(lead, trail)] = n == 1 && mayTrail(static_cast<unsigned char>(trail))
                                                  ? char16_t(decoded[0])
                                                  : kSubstitute;
            }
        }
    }

    char16_t at(unsigned char lead, unsigned char trail) const { return m_table[index(lead, trail)]; }

private:
    // One row per lead from 0x81, with kTrails (191) columns per row. For example, lead 0x82 with
    // trail 0x41 is 1 * 191 + 1 = 192.
    static int index(int lead, int trail) { return (lead - kFirstLead) * kTrails + (trail - kFirstTrail); }

    std::array<char16_t, (kLastLead - kFirstLead + 1) * kTrails> m_table{};
};

} // namespace

QString decodeCodePage949(QByteArrayView bytes) {
    // Built on the first call; a function-local static is initialized exactly once, even across
    // threads.
    static const PairTable pairs;
    QString text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char byte = data[i];
        if (byte < 0x80) {
            text += QChar(char16_t(byte));
            ++i;
        } else if (byte == 0x80 || byte == 0xFF) {
            text += QChar(byte == 0x80 ? char16_t(0x0080) : char16_t(0xF8F7));
            ++i;
        } else if (i + 1 < size && mayTrail(data[i + 1])) {
            text += QChar(pairs.at(byte, data[i + 1]));
            i += 2;
        } else {
            text += QChar(kSubstitute);
            ++i;
        }
    }
    return text;
}

} // namespace vantorel
