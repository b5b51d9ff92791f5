#pragma once

#include <QString>
#include <QStringList>

namespace vantorel {

// On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or
// std::terminate, writes a report into the folder with async-signal-safe
// calls alone: the version, the time, the signal, the thread, the return
// addresses of the stack, the modules they fall in (the process's map, as
// load addresses differ between runs) and the last 200 log lines. The
// folder must exist; the report is named crash-YYYYMMDD-HHMMSS-PID.raw after
// the start.
void installCrashHandler(const QString& folder, const QString& version);

// Gives the calling thread a signal stack of its own, so that a stack overflow
// on it still leaves a report; once a thread, any later call does nothing.
// The installing thread gets one from installCrashHandler(); every thread the
// program starts calls it first.
void giveThreadAlternateSignalStack();

// Turns each raw report in the folder into its readable one
// (crash-….txt, the stack with function names, source lines where the
// program has them), removing the raw one: the paths of the reports
// finished now, which the program announces once.
QStringList finishCrashReports(const QString& folder);

} // namespace vantorel
