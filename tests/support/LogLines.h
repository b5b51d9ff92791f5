#pragma once

#include <QObject>
#include <QStringList>

namespace vantorel::test {

// The log lines the program makes while it lives: the program's own message
// handler is installed (writing no file), every line it makes kept.
class LogLines {
public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Runs the event loop until a line holding `text` came, or the time is up.
    bool waitFor(const QString& text, int timeoutMs = 5000);
    const QStringList& lines() const { return m_lines; }

private:
    QObject m_context;
    QStringList m_lines;
};

} // namespace vantorel::test
