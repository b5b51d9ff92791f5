#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace vantorel {

// While it lives, SIGTERM and SIGINT end the application's event loop as a
// closed window does, so the run ends the normal way (its last log line, its
// folders cleaned up) instead of being cut off. The handler only writes a
// byte to a pipe; the quitting happens on the thread that made this object.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

private:
    void onSignal();

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vantorel
