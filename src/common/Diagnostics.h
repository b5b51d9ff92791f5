#pragma once

#include <QString>

namespace vantorel {

class ProgramFolder;

// The bundle a member sends to support: one .tar.gz holding the log's days,
// the crash reports, settings.ini, layout.json and watchlist.json, the list of
// the days kept and of Data's files with their sizes (never their contents),
// and about.txt: the version, Qt's and the system's, the folders, and the
// screens as the caller describes them. Nothing else of the member's folders
// goes in. Throws Error naming the file when it cannot be written.
void writeDiagnostics(const ProgramFolder& folder, const QString& screens, const QString& file);

// The log's folder: log beside Data.
QString logFolder(const ProgramFolder& folder);

} // namespace vantorel
