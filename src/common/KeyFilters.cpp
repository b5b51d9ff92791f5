/*
 * Each filter compares the character's UTF-16 code unit with ASCII letters and digits, the Hangul
 * syllables, or 0xFF; backspace passes the first three, while Enter and other control characters
 * pass only the two Latin-1 filters.
 */
#include "common/KeyFilters.h"

namespace vantorel {

namespace {

bool isAsciiLetter(char16_t u) {
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool isAsciiDigit(char16_t u) {
    return u >= u'0' && u <= u'9';
}

} // namespace

bool allowOnlyEnglishAndNumbers(QChar c) {
    const char16_t u = c.unicode();
    return isAsciiLetter(u) || isAsciiDigit(u) || u == kBackspace;
}

bool allowOnlyDigits(QChar c) {
    const char16_t u = c.unicode();
    return isAsciiDigit(u) || u == kBackspace;
}

bool allowOnlyLettersAndHangul(QChar c) {
    const char16_t u = c.unicode();
    return isAsciiLetter(u) || (u >= 0xAC00 && u <= 0xD7A3) || u == kBackspace;
}

bool blockKoreanInput(QChar c) {
    return c.unicode() <= 0xFF && c.unicode() != u' ';
}

bool allowOnlyLatin1(QChar c) {
    return c.unicode() <= 0xFF;
}

} // namespace vantorel
