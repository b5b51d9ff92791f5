#pragma once

#include "common/Clock.h"
#include "common/Config.h"
#include "common/Messages.h"

#include <optional>

namespace vantorel {

// --version and --help, answered on standard output before anything needs a
// display: the exit code, or nothing when the program is to start. Any other
// argument is left alone, as the program reads no command line.
std::optional<int> answerCommandLine(int argc, char* argv[]);

// The application's name (which names the member's folders), its icon on
// every window, an end only when the program's own windows say so, and Qt's
// own texts in Korean.
void prepareApplication();

// Claims the member's folders and shows the login window, or brings the copy
// that runs on the same folders forward; the program's exit code.
int runProgram(Messages& messages, const Clock& clock, Config config);

} // namespace vantorel
