#pragma once

#include "common/AppContext.h"
#include "snapshots/DownloadScheduler.h"

#include <QWidget>

namespace vantorel {

class TransferWindow;

// The hidden window that keeps the data folder supplied with the day's files:
// one backlog pass at start, then each minute's two files as it begins, a
// missing file again while it may still come, and every missing file of the day
// again whenever the data server's connection comes back; a file whose reply
// broke the connection alone, after the others.
class SchedulerWindow : public QWidget {
    Q_OBJECT
public:
    SchedulerWindow(AppContext& context, TransferWindow& transfer, QWidget* parent = nullptr);

    DownloadScheduler& scheduler() { return m_scheduler; }

private:
    TransferWindow& m_transfer;
    DownloadScheduler m_scheduler;
};

} // namespace vantorel
