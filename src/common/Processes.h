#pragma once

#include <QFileInfo>

namespace vantorel {

// Whether no process of this id runs now. A process that runs but may not be
// asked about (another user's) counts as running.
bool processHasEnded(qint64 pid);

// Whether the file or folder belongs to the user this process runs as. Where
// each user has a temporary folder of their own (Windows), everything in it does.
bool ownedByThisUser(const QFileInfo& info);

} // namespace vantorel
