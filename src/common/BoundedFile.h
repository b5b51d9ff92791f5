#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantorel {

// The bytes of a file the program reads but did not make itself (an archived
// snapshot, a list or layout it keeps beside itself), or nothing with why, in
// the member's words. Only a plain file is opened: a named pipe would hold
// the open until someone writes to it, and a device never ends. At most limit
// bytes are read, even when the file grows meanwhile.
std::optional<QByteArray> readBoundedFile(const QString& path, qint64 limit, QString* why);

// Why a file could not be written, in the member's words: what stands in its
// way when that can be seen (no folder, a file or folder in the place, no
// right to write), else the system's own reason.
QString whyNotWritten(const QString& path, const QString& systemReason);

} // namespace vantorel
