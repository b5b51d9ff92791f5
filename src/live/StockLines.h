#pragma once

#include "live/DayIndex.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantorel {

// One stock's line in each of a set of snapshot files, read straight from the
// files: what the day index would say of that stock, for a day it has not
// read yet, at the cost of decoding the envelopes and one line of each.
class StockLines {
public:
    // Reads the files of the data folder; any thread. A file that does not
    // decode, or is longer than any snapshot, lists nothing.
    static StockLines read(const QString& dataFolder, const QStringList& fileNames, const QString& code);

    // As DayIndex's, for the files read and the code.
    bool isRead(const QStringList& fileNames) const;
    DayIndex::State state(const QString& fileName) const;
    std::optional<DayIndex::SideCount> find(const QString& fileName) const;

private:
    struct File {
        DayIndex::State state = DayIndex::State::Unread;
        std::optional<DayIndex::SideCount> line;
    };
    void readFiles(const QString& dataFolder, QStringView code, QList<QString>::const_iterator first,
                   QList<QString>::const_iterator last);

    QHash<QString, File> m_files;
};

} // namespace vantorel
