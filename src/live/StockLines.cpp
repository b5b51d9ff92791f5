/*
 * Reads one stock's line straight from a list of snapshot files. read splits the list in two,
 * reads each half into its own StockLines and merges the second half's map into the first. Each
 * file ends Absent, Failed, which covers an oversize file and one that throws Error, or Loaded,
 * with a line only when the file lists the code. state and find answer Unread and no line for a
 * name that was not read.
 */
#include "live/StockLines.h"

#include "common/Error.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <future>

namespace vantorel {

void StockLines::readFiles(const QString& dataFolder, QStringView code, QList<QString>::const_iterator first,
                           QList<QString>::const_iterator last) {
    const QDir folder(dataFolder);
    for (auto it = first; it != last; ++it) {
        // operator[] creates the entry; a name listed twice is read again into the same entry.
        File& file = m_files[*it];
        const QFileInfo info(folder.filePath(*it));
        if (!info.exists()) {
            file.state = DayIndex::State::Absent;
            continue;
        }
        // Set before the size check and the decoding, so a skipped oversize file or a thrown Error
        // leaves it Failed.
        file.state = DayIndex::State::Failed;
        if (info.size() > kLongestSnapshotFile)
            continue;
        try {
            const std::optional<StockLine> line = findStockLine(readSnapshotPayload(info.filePath()), code);
            file.state = DayIndex::State::Loaded;
            // Loaded with no line means the file decoded but does not list the code.
            if (line)
                file.line = DayIndex::SideCount{line->name, line->count};
        } catch (const Error&) {
        }
    }
}

StockLines StockLines::read(const QString& dataFolder, const QStringList& fileNames, const QString& code) {
    // Two halves side by side: the second on a thread of its own, or here
    // after the first when no thread can be had.
    const auto middle = fileNames.cbegin() + fileNames.size() / 2;
    // Either policy may be chosen; the lambda holds references to this frame's arguments, and
    // get() below waits for it before they go.
    std::future<StockLines> second = std::async(std::launch::async | std::launch::deferred, [&] {
        StockLines lines;
        lines.readFiles(dataFolder, code, middle, fileNames.cend());
        return lines;
    });
    StockLines lines;
    lines.readFiles(dataFolder, code, fileNames.cbegin(), middle);
    lines.m_files.insert(second.get().m_files);
    return lines;
}

bool StockLines::isRead(const QStringList& fileNames) const {
    // Every name must have been read; an empty list counts as read.
    return std::all_of(fileNames.begin(), fileNames.end(),
                       [this](const QString& name) { return m_files.contains(name); });
}

DayIndex::State StockLines::state(const QString& fileName) const {
    // A name not read gets a default File, whose state is Unread.
    return m_files.value(fileName).state;
}

std::optional<DayIndex::SideCount> StockLines::find(const QString& fileName) const {
    return m_files.value(fileName).line;
}

} // namespace vantorel
