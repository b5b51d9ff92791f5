/*
 * Turns SIGTERM and SIGINT into QCoreApplication::quit on the thread that made the object. The
 * sigaction handler writes the signal number as one byte into the pipe held in Watch, and a
 * QSocketNotifier on the read end runs a lambda that logs and quits. The destructor puts default
 * handling back, clears the global write end, drops the notifier and then closes both ends.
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
    const ssize_t n = ::write(g_writeEnd, &byte, 1);
    (void)n;
}

} // namespace

// The handler only writes a byte to a pipe, which the notifier reads.
struct QuitOnSignal::Watch {
    // -1 marks a pipe that could not be made, and the destructor then does nothing.
    int pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
};

QuitOnSignal::QuitOnSignal(QObject* parent)
    : QObject(parent)
    , m_watch(std::make_unique<Watch>()) {
    int* pipe = m_watch->pipe;
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcApp) << "no pipe for SIGTERM and SIGINT: they end the program at once";
        return;
    }
    g_writeEnd = pipe[1];
    m_watch->notifier = std::make_unique<QSocketNotifier>(pipe[0], QSocketNotifier::Read);
    // The lambda keeps a pointer into Watch, which lives until the destructor has reset the
    // notifier and closed the pipe.
    connect(m_watch->notifier.get(), &QSocketNotifier::activated, this, [pipe] {
        char bytes[16];
        const ssize_t got = ::read(pipe[0], bytes, sizeof bytes);
        if (got <= 0)
            return;
        qCInfo(lcApp).noquote() << (bytes[0] == SIGINT ? "SIGINT" : "SIGTERM")
                                << "received: the program ends";
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
    int* pipe = m_watch->pipe;
    if (pipe[0] < 0)
        return;
    for (const int signal : kSignals)
        ::signal(signal, SIG_DFL);
    g_writeEnd = -1;
    m_watch->notifier.reset();
    ::close(pipe[0]);
    ::close(pipe[1]);
}

} // namespace vantorel
