/*
 * GoogleTest calls these PrintTo overloads when an assertion on a QString, QStringList or
 * QDateTime fails, so its message shows readable text rather than bytes.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <ostream>

// Lets GoogleTest print Qt strings readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[';
    // Each element is quoted and every one after the first gets a comma before it, so a list of a
    // and b prints as ["a", "b"].
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << ']';
}

inline void PrintTo(const QDateTime& time, std::ostream* os) {
    *os << time.toString(Qt::ISODateWithMs).toStdString();
}
