#pragma once

#include <QString>
#include <QStringList>

namespace vantorel {

// On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT; on Windows an
// unhandled exception: an access violation, a stack overflow, an illegal
// instruction…) or std::terminate, writes a report into the folder without the
// heap (on Linux with async-signal-safe calls alone): the version, the time,
// what failed, the thread, the return addresses of the stack, the modules they
// fall in (load addresses differ between runs) and the last 200 log lines. The
// folder must exist; the report is named crash-YYYYMMDD-HHMMSS-PID.raw after
// the start.
void installCrashHandler(const QString& folder, const QString& version);

// Makes the calling thread ready for a report of its own stack's overflow: a
// signal stack of its own on Linux, room kept at the stack's end on Windows.
// Once a thread; any later call does nothing. The installing thread is made
// ready by installCrashHandler(); every thread the program starts calls it first.
void prepareThreadForCrashReport();

// Turns each raw report in the folder into its readable one
// (crash-….txt, the stack with function names, source lines where the
// program has them), removing the raw one: the paths of the reports
// finished now, which the program announces once.
QStringList finishCrashReports(const QString& folder);

} // namespace vantorel
