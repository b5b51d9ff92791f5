#pragma once

#include <QObject>

#include <memory>

namespace vantorel {

// While it lives, the ways a desktop or a terminal ends a program end the
// application's event loop as a closed window does, so the run ends the normal
// way (its last log line, its folders cleaned up) instead of being cut off:
// SIGTERM and SIGINT on Linux; on Windows Ctrl+C, Ctrl+Break and the console's
// close, and the end of the member's session. The quitting happens on the
// thread that made this object.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

signals:
    // Windows ends the process as soon as it has told the program's windows
    // that the session ends: what must be kept is kept in the slots of this
    // signal, which is emitted on this object's thread before the event loop
    // is told to end.
    void sessionEnding();

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace vantorel
