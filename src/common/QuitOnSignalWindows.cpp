#include "common/QuitOnSignal.h"

#include "log/Log.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <mutex>

#include <windows.h>

namespace vantorel {

namespace {

// The object that quits, for the console's handler, which Windows runs on a
// thread of its own; one object at a time.
std::mutex g_watcherMutex;
QuitOnSignal* g_watcher = nullptr;
// Set when the object goes: the run has ended its event loop and cleaned up.
HANDLE g_runEnded = nullptr;
// What Windows allows a console's close, less room for the process's exit.
constexpr DWORD kCloseWaitMs = 4500;

const char* consoleEventName(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return "Ctrl+C";
    case CTRL_BREAK_EVENT:
        return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
        return "the console's close";
    case CTRL_LOGOFF_EVENT:
        return "the log-off";
    default:
        return "the shutdown";
    }
}

BOOL WINAPI onConsoleEvent(DWORD event) {
    {
        const std::lock_guard lock(g_watcherMutex);
        if (!g_watcher)
            return FALSE;
        const char* name = consoleEventName(event);
        QMetaObject::invokeMethod(
            g_watcher,
            [name] {
                qCInfo(lcApp).noquote() << name << "received: the program ends";
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }
    // Windows ends the process when this returns from anything but Ctrl+C and
    // Ctrl+Break: the run gets the time it allows to end the normal way.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        ::WaitForSingleObject(g_runEnded, kCloseWaitMs);
    return TRUE;
}

} // namespace

// The end of the member's session reaches the program's windows as
// WM_ENDSESSION; the process is ended as soon as it has been handled.
struct QuitOnSignal::Watch : QAbstractNativeEventFilter {
    explicit Watch(QuitOnSignal* owner)
        : owner(owner) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (ended || type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_ENDSESSION || msg->wParam == FALSE)
            return false;
        // Every top-level window gets the message: the first one ends the run.
        ended = true;
        qCInfo(lcApp) << "the session ends: the program ends";
        emit owner->sessionEnding();
        QCoreApplication::quit();
        return false;
    }

    QuitOnSignal* owner;
    bool ended = false;
};

QuitOnSignal::QuitOnSignal(QObject* parent)
    : QObject(parent)
    , m_watch(std::make_unique<Watch>(this)) {
    {
        const std::lock_guard lock(g_watcherMutex);
        g_watcher = this;
        if (!g_runEnded)
            g_runEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ::ResetEvent(g_runEnded);
    }
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    QCoreApplication::instance()->installNativeEventFilter(m_watch.get());
}

QuitOnSignal::~QuitOnSignal() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(m_watch.get());
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    const std::lock_guard lock(g_watcherMutex);
    g_watcher = nullptr;
    ::SetEvent(g_runEnded);
}

} // namespace vantorel
