#pragma once

#include <QObject>
#include <QString>

#include <cstdio>

namespace vantorel {

class LogWriter;

// Where the one message handler sends the lines it makes.
struct LogSinks {
    // The day's files; none writes no file.
    LogWriter* files = nullptr;
    // Every line to standard error too (vantorel-cli --verbose). Without it,
    // only the lines of other categories than the program's own go there, as
    // Qt's own handler would write them.
    bool standardError = false;
    // Every line to this stream too, as it is made (vantorel-cli --log FILE).
    std::FILE* stream = nullptr;
};

// Installs the handler every qDebug/qCInfo/qCWarning of the process goes
// through: it makes the line ("2026-12-11 09:02:03.123 info vantorel.transfer:
// text", one line whatever the text holds), replaces every registered secret
// in it, and hands it to the sinks, to the last 200 lines kept for a crash
// report and to LogFeed. Installing again replaces the sinks.
void installLogHandler(LogSinks sinks);
// Qt's own handler again; the writer is no longer used.
void removeLogHandler();

// The line the handler makes, without its end of line.
QString formatLogLine(QtMsgType type, const char* category, const QString& text);

// The last lines made, oldest first, written to a file descriptor with
// write(2) alone: safe inside a signal handler.
void writeRecentLogLines(int fd);

// New lines as they are made, for a window that follows the log. Lives on the
// thread that first asks for it (the window thread); lines made on other
// threads arrive through the event loop.
class LogFeed : public QObject {
    Q_OBJECT
public:
    static LogFeed* instance();

signals:
    void lineAdded(const QString& line);
};

} // namespace vantorel
