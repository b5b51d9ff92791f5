/*
 * Formats crash-report text straight to a file descriptor. put writes a C string, and putNumber
 * builds digits in stack buffers. putTime turns epoch seconds into a civil date and clock time by
 * integer arithmetic alone, writing each piece through the other two.
 */
#include "log/RawReport.h"

#include <cstring>

#include <unistd.h>

namespace vantorel::rawreport {

void put(int fd, const char* text) {
    // The count written is discarded; a short or failed write is not retried.
    const auto n = ::write(fd, text, std::strlen(text));
    (void)n;
}

void putNumber(int fd, unsigned long long value, int base, int width) {
    char digits[32];
    int n = 0;
    do {
        const int d = static_cast<int>(value % base);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        value /= base;
    } while (value != 0 && n < 30);
    while (n < width && n < 30)
        digits[n++] = '0';
    char text[32];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = '\0';
    put(fd, text);
}

void putTime(int fd, long long seconds) {
    const long long days = seconds / 86400;
    const long long rest = seconds % 86400;
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    const long long z = days + 719468;
    // Worked through for seconds 0: days 0, z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10,
    // giving day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    putNumber(fd, year, 10, 4);
    put(fd, "-");
    putNumber(fd, month, 10, 2);
    put(fd, "-");
    putNumber(fd, day, 10, 2);
    put(fd, " ");
    putNumber(fd, rest / 3600, 10, 2);
    put(fd, ":");
    putNumber(fd, rest / 60 % 60, 10, 2);
    put(fd, ":");
    putNumber(fd, rest % 60, 10, 2);
    put(fd, " UTC");
}

} // namespace vantorel::rawreport
