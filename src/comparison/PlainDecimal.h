#pragma once

#include <QStringView>

#include <optional>

namespace vantorel {

// Text of the form -?[0-9]{1,MaxDigits}, the form nearly every count cell has,
// read without QString's conversion (which copies the text to Latin-1 first).
// Any other text gives nothing: the caller leaves it to QString's conversion,
// which decides spaces, a plus sign and overflow.
template <int MaxDigits> std::optional<qint64> plainDecimal(QStringView text) {
    static_assert(MaxDigits > 0 && MaxDigits <= 18, "the value must fit in 64 bits");
    const char16_t* p = text.utf16();
    qsizetype n = text.size();
    const bool negative = n > 0 && p[0] == u'-';
    if (negative) {
        ++p;
        --n;
    }
    if (n < 1 || n > MaxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned digit = unsigned(p[i]) - u'0';
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

} // namespace vantorel
