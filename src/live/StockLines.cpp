#include "live/StockLines.h"

#include "common/Error.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace vantorel {

void StockLines::readFiles(const QString& dataFolder, QStringView code, QList<QString>::const_iterator first,
                           QList<QString>::const_iterator last) {
    const QDir folder(dataFolder);
    for (auto it = first; it != last; ++it) {
        File& file = m_files[*it];
        const QFileInfo info(folder.filePath(*it));
        if (!info.exists()) {
            file.state = DayIndex::State::Absent;
            continue;
        }
        file.state = DayIndex::State::Failed;
        if (info.size() > kLongestSnapshotFile)
            continue;
        try {
            const std::optional<StockLine> line = findStockLine(readSnapshotPayload(info.filePath()), code);
            file.state = DayIndex::State::Loaded;
            if (line)
                file.line = DayIndex::SideCount{line->name, line->count};
        } catch (const Error&) {
        }
    }
}

StockLines StockLines::read(const QString& dataFolder, const QStringList& fileNames, const QString& code) {
    // The second half on another thread of the pool when one is free, else
    // here after the first.
    StockLines first;
    StockLines second;
    const auto middle = fileNames.cbegin() + fileNames.size() / 2;
    QSemaphore secondDone;
    const std::unique_ptr<QRunnable> task(QRunnable::create([&] {
        second.readFiles(dataFolder, code, middle, fileNames.cend());
        secondDone.release();
    }));
    task->setAutoDelete(false);
    QThreadPool::globalInstance()->start(task.get());
    first.readFiles(dataFolder, code, fileNames.cbegin(), middle);
    if (QThreadPool::globalInstance()->tryTake(task.get()))
        task->run();
    secondDone.acquire();
    first.m_files.insert(second.m_files);
    return first;
}

bool StockLines::isRead(const QStringList& fileNames) const {
    return std::all_of(fileNames.begin(), fileNames.end(),
                       [this](const QString& name) { return m_files.contains(name); });
}

DayIndex::State StockLines::state(const QString& fileName) const {
    return m_files.value(fileName).state;
}

std::optional<DayIndex::SideCount> StockLines::find(const QString& fileName) const {
    return m_files.value(fileName).line;
}

} // namespace vantorel
