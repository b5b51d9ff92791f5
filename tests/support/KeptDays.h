#pragma once

#include "archive/DayArchiveWriter.h"
#include "support/Snapshots.h"

#include <QDate>
#include <QList>

#include <stdexcept>

namespace vantorel::test {

// Keeps one snapshot file of the side ('B' or 'S'), day and minute (hour × 100
// + minute) with these lines in the archive, as the program keeps each file it
// stores; the day's index is written once another day comes or the writer goes.
inline void keepSnapshot(DayArchiveWriter& writer, char side, const QDate& day, int minute,
                         const QList<QByteArray>& lines) {
    const QString name = QLatin1Char(side) + day.toString(QStringLiteral("yyyyMMdd")) +
                         QStringLiteral("_%1.dat").arg(minute, 4, 10, QLatin1Char('0'));
    QString why;
    if (!writer.add(name, snapshotFile(lines), &why, DayArchiveWriter::IndexWrite::Later))
        throw std::runtime_error(why.toStdString());
}

// One snapshot line of a stock.
inline QByteArray snapshotLine(int minute, const QByteArray& code, const QByteArray& name, int count) {
    return QByteArray::number(minute * 100).rightJustified(6, '0') + ',' + code + ',' + name + ',' +
           QByteArray::number(count);
}

} // namespace vantorel::test
