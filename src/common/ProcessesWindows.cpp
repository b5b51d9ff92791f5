/*
 * Asks Windows for a process's exit code, and treats every file as the user's own.
 */
#include "common/Processes.h"

#include <windows.h>

namespace vantorel {

bool processHasEnded(qint64 pid) {
    // Ids of zero or less, or beyond a DWORD, count as running.
    if (pid <= 0 || pid > qint64(MAXDWORD))
        return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return ::GetLastError() == ERROR_INVALID_PARAMETER; // no process has that id
    DWORD code = 0;
    // A failed query also counts as running; only an exit code other than STILL_ACTIVE ends it.
    const bool ended = ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    ::CloseHandle(process);
    return ended;
}

bool ownedByThisUser(const QFileInfo&) {
    return true;
}

} // namespace vantorel
