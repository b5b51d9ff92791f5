#pragma once

#include <QProcess>
#include <QStringList>

namespace vantorel::test {

// The program run by its test driver (tests/app/ProgramDriver.cpp) in a
// process of its own, offscreen: its report lines read, commands written.
class DrivenProgram {
public:
    // `command` is the driver, or a wrapper (setpriv) followed by it in
    // `arguments`; the environment is the test's unless given.
    DrivenProgram(const QString& command, const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~DrivenProgram();

    // Reads report lines until one starts with `prefix` (its rest in `rest`);
    // false, with what it read printed by the test, when none comes in time.
    bool waitFor(const QString& prefix, QString* rest = nullptr, int timeoutMs = 20000);
    void command(const char* line);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Waits for the end: the exit code, -1 for a crash or no end in time.
    int finish(int timeoutMs = 20000);
    void kill();
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_seen;
};

} // namespace vantorel::test
