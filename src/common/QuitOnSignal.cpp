/*
 * Turns SIGTERM and SIGINT into a quit of the event loop. The handler writes the signal number as
 * one byte to a non-blocking pipe, and a QSocketNotifier on the read end calls onSignal on the
 * object's thread, which logs the signal and quits. The destructor restores default handling
 * before closing the pipe.
 */
#include "common/QuitOnSignal.h"

#include "log/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace vantorel {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
// The pipe's end the handler writes to; one object at a time owns it.
int g_writeEnd = -1;

void onTerminationSignal(int signal) {
    const char byte = static_cast<char>(signal);
    // write() may be called in a signal handler; with O_NONBLOCK, a full pipe drops the byte
    // instead of blocking the handler.
    const ssize_t n = ::write(g_writeEnd, &byte, 1);
    (void)n;
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject* parent)
    : QObject(parent) {
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcApp) << "no pipe for SIGTERM and SIGINT: they end the program at once";
        return;
    }
    g_writeEnd = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitOnSignal::onSignal);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
    if (m_pipe[0] < 0)
        return;
    for (const int signal : kSignals)
        ::signal(signal, SIG_DFL);
    g_writeEnd = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void QuitOnSignal::onSignal() {
    char bytes[16];
    // One read drains up to 16 queued bytes, and only the first names the signal logged.
    const ssize_t got = ::read(m_pipe[0], bytes, sizeof bytes);
    if (got <= 0)
        return;
    qCInfo(lcApp).noquote() << (bytes[0] == SIGINT ? "SIGINT" : "SIGTERM") << "received: the program ends";
    QCoreApplication::quit();
}

} // namespace vantorel
