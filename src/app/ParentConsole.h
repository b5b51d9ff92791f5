#pragma once

namespace vantorel {

// Lets the program's answers on the command line (--version, --help,
// --diagnostics) reach the terminal it was started from. A Windows program
// without a console of its own writes into its parent's; elsewhere the
// standard streams are already there and nothing is done.
void writeToParentConsole();

} // namespace vantorel
