/*
 * Wires a DownloadScheduler to the transfer window. The scheduler asks for files through
 * requestFile() and hears of handled replies and of lost and opened connections from the transfer
 * engine. It runs its backlog and clock passes when its two timers fire, each inside guarded()
 * with the application's messages.
 */
#include "snapshots/SchedulerWindow.h"

#include "common/Guard.h"
#include "snapshots/TransferWindow.h"

namespace vantorel {

SchedulerWindow::SchedulerWindow(AppContext& context, TransferWindow& transfer, QWidget* parent)
    : QWidget(parent)
    , m_transfer(transfer)
    , m_scheduler(context.clock, context.calendar, context.folder.dataFolder(),
                  [this](const QString& fileName) { return m_transfer.requestFile(fileName); }) {
    setWindowTitle(QStringLiteral("파일다운및 관리화면"));
    TransferEngine& engine = m_transfer.engine();
    connect(&engine, &TransferEngine::replyHandled, &m_scheduler, &DownloadScheduler::replyHandled);
    connect(&engine, &TransferEngine::connectionLost, &m_scheduler, &DownloadScheduler::connectionLost);
    connect(&engine, &TransferEngine::connected, &m_scheduler, &DownloadScheduler::connectionOpened);
    Messages& messages = context.messages;
    connect(&m_scheduler.backlogTimer(), &QTimer::timeout, this,
            [this, &messages] { guarded(messages, [this] { m_scheduler.backlogPass(); }); });
    connect(&m_scheduler.clockTimer(), &QTimer::timeout, this,
            [this, &messages] { guarded(messages, [this] { m_scheduler.clockPass(); }); });
    // Started last, so no timer fires before its pass is connected.
    m_scheduler.start();
}

} // namespace vantorel
