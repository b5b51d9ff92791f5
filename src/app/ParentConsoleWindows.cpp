#include "app/ParentConsole.h"

#include <cstdio>

#include <windows.h>

namespace vantorel {

void writeToParentConsole() {
    // Streams redirected to a file or a pipe are kept as they are.
    const bool redirected = ::GetStdHandle(STD_OUTPUT_HANDLE) != nullptr &&
                            ::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
    if (redirected || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // The console speaks UTF-8 for the Korean messages.
    ::SetConsoleOutputCP(CP_UTF8);
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

} // namespace vantorel
