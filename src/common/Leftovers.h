#pragma once

#include <QString>

namespace vantorel {

class ProgramFolder;

// The name of a replay's temporary folder, for QTemporaryDir: it carries the
// process's id, so that a later start knows whose it was.
QString replayFolderTemplate(const QString& tempFolder);

// What a copy that did not close left behind, removed at the start (the
// folders' claim held): every file in Data, and the replay folders in
// `tempFolder` of processes that no longer run. Returns what was removed.
QStringList removeLeftovers(const ProgramFolder& folder, const QString& tempFolder);

} // namespace vantorel
