/*
 * Runs the program's driver as a child process whose output and error streams are merged, reads
 * that stream line by line looking for report prefixes, and writes commands to its input. Bytes
 * read but not yet used stay in m_pending between calls, and every line used is kept in m_seen. A
 * failed wait can therefore print the whole transcript.
 */
#include "support/DrivenProgram.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace vantorel::test {

DrivenProgram::DrivenProgram(const QString& command, const QStringList& arguments,
                             const QProcessEnvironment& environment) {
    QProcessEnvironment env = environment;
    // Offscreen is forced over whatever environment the caller passed, so the child never needs a
    // display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(command, arguments);
}

DrivenProgram::~DrivenProgram() {
    if (isRunning())
        kill();
}

bool DrivenProgram::waitFor(const QString& prefix, QString* rest, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Whole lines already buffered are used first. A partial line stays in m_pending until its
        // newline comes, and lines that don't match are kept only in m_seen.
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            m_seen << line;
            if (line.startsWith(prefix)) {
                if (rest)
                    *rest = line.mid(prefix.size()).trimmed();
                return true;
            }
        }
        // On timeout or when no more data can come, a final readAll picks up any unfinished tail
        // so the failure message shows everything the program wrote.
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            m_pending += m_process.readAll();
            ADD_FAILURE() << "no \"" << prefix.toStdString() << "\" from the program; it said:\n"
                          << m_seen.join(QLatin1Char('\n')).toStdString() << '\n'
                          << m_pending.toStdString();
            return false;
        }
        m_pending += m_process.readAll();
    }
}

void DrivenProgram::command(const char* line) {
    m_process.write(QByteArray(line) + '\n');
    // Waits up to 5 s so the line has reached the child before the test goes on.
    m_process.waitForBytesWritten(5000);
}

int DrivenProgram::finish(int timeoutMs) {
    if (!m_process.waitForFinished(timeoutMs)) {
        kill();
        return -1;
    }
    // A crash gives -1 even though exitCode still holds a value.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void DrivenProgram::kill() {
    m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace vantorel::test
