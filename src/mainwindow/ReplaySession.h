#pragma once

#include "common/AppContext.h"
#include "common/ReplayClock.h"
#include "mainwindow/ReplayDialog.h"

#include <QObject>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace vantorel {

class ReplayFeed;
class MainWindow;
class ReplayBar;
class SchedulerWindow;
class TransferWindow;

// One replay: an earlier day unfolding in a main window of its own, on a replay
// clock over the live one, with a temporary program folder that the data
// server's scheduler or the archive feed supplies. Everything it made goes when
// its window closes (the session deletes itself then) or with its parent.
class ReplaySession : public QObject {
    Q_OBJECT
public:
    // The live context lends its messages, configuration and clock (the base
    // of the replay's clock); nothing else of it is touched.
    ReplaySession(AppContext& live, const ReplayChoice& choice, QObject* parent = nullptr);
    ~ReplaySession() override;

    // The replay's main window, shown.
    MainWindow& window() { return *m_window; }
    ReplayClock& clock() { return m_replayClock; }
    // The replay's program folder (its data folder inside), removed with the session.
    QString folder() const { return m_folder.path(); }

private:
    // Says in the bar, once, that the data server has no file of the day.
    void tellOfADayWithoutFiles(const QDate& day);

    // The replay clock, held at the day's last minute.
    class DayClock final : public Clock {
    public:
        DayClock(const Clock& replay, QDateTime end)
            : m_replay(replay)
            , m_end(std::move(end)) {}
        QDateTime now() const override { return std::min(m_replay.now(), m_end); }

    private:
        const Clock& m_replay;
        QDateTime m_end;
    };

    QTemporaryDir m_folder;
    ReplayClock m_replayClock;
    DayClock m_clock;
    AppContext m_ctx;
    std::unique_ptr<TransferWindow> m_transfer;
    std::unique_ptr<SchedulerWindow> m_scheduler;
    std::unique_ptr<MainWindow> m_window;
    ReplayBar* m_bar = nullptr;
    // Whether the data server sent a file of the day, or said it has none.
    bool m_dayHasFiles = false;
    bool m_toldNoFiles = false;
    std::unique_ptr<ReplayFeed> m_feed;
};

} // namespace vantorel
