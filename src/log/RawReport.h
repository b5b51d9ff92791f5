#pragma once

// Writing a crash report while the process is failing: plain writes to a file
// descriptor and numbers made by hand, with no heap, no locale and no stdio.
namespace vantorel::rawreport {

void put(int fd, const char* text);
void putNumber(int fd, unsigned long long value, int base = 10, int width = 0);
// UTC from seconds since the epoch, "YYYY-MM-DD HH:MM:SS UTC", without the C
// library's time functions.
void putTime(int fd, long long seconds);

} // namespace vantorel::rawreport
