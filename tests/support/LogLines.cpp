/*
 * Gathers every line LogFeed emits while the object lives, with the program's handler installed on
 * an empty argument. m_context is the connection's context, so the lambda is disconnected when the
 * object goes.
 */
#include "support/LogLines.h"

#include "log/LogHandler.h"
#include "support/EventLoop.h"

namespace vantorel::test {

LogLines::LogLines() {
    installLogHandler({});
    QObject::connect(LogFeed::instance(), &LogFeed::lineAdded, &m_context,
                     [this](const QString& line) { m_lines << line; });
}

LogLines::~LogLines() {
    removeLogHandler();
}

// Polls through waitUntil, which keeps events flowing so that lineAdded can arrive. The text
// matches as a substring of any stored line.
bool LogLines::waitFor(const QString& text, int timeoutMs) {
    return waitUntil(
        [&] {
            return std::any_of(m_lines.begin(), m_lines.end(),
                               [&](const QString& line) { return line.contains(text); });
        },
        timeoutMs);
}

} // namespace vantorel::test
