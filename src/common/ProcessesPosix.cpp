/*
 * Probes a process with signal 0, where only ESRCH counts as ended, and compares a file's owner
 * with the real user id.
 */
#include "common/Processes.h"

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace vantorel {

bool processHasEnded(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool ownedByThisUser(const QFileInfo& info) {
    return info.ownerId() == ::getuid();
}

} // namespace vantorel
