#pragma once

#include "archive/ArchiveKeeper.h"
#include "common/AppContext.h"
#include "common/TextGrid.h"
#include "common/WindowLayout.h"
#include "comparison/ResultTable.h"
#include "snapshots/SnapshotFiles.h"

#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QDateTimeEdit;
class QFileInfo;
class QLineEdit;
class QTimer;

namespace Ui {
class MainWindow;
}

namespace vantorel {

class AutoRunGate;
class DayIndex;
class ReplaySession;
class SnapshotArrivals;
struct ReplayChoice;
class StringGrid;
class StockDaysWindow;
class StockWindow;
class TransferWindow;
class TopTenWindow;
class AlertNotifier;
class WatchList;
class WatchListWindow;

// The window the member works in after signing in: a buy and a sell snapshot
// side by side, their comparison stock by stock, and an auto mode that follows
// each new minute. Closing today's window clears the data folder and ends the
// program; a replay's window only closes (its session cleans up after it).
class MainWindow : public QWidget {
    Q_OBJECT
public:
    enum class Role {
        Today,  // the member's day: Data, the program's life
        Replay, // an earlier day on a replay clock, in a folder of its own
    };

    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    // The watch list is the member's own, kept in the program folder even
    // when the context's folder is a replay's.
    MainWindow(AppContext& context, Role role, const QString& watchListFile, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The transfer window that Set and the single-stock windows ask for
    // missing files; each file it stores is read once, for all (arrivals()).
    void attachTransferWindow(TransferWindow* transfer);
    // Where the files that come into the data folder are handed: each is read
    // once, off the window thread, for the day index, the days kept and the
    // auto mode's load.
    SnapshotArrivals& arrivals() { return *m_arrivals; }
    // A file came into the data folder (its name there): read once, for all.
    void fileArrived(const QString& fileName);
    // What the day's snapshot files say of each stock, for the live windows.
    DayIndex& dayIndex() { return *m_dayIndex; }
    // Today's window's keeper of the days seen; none in a replay.
    ArchiveKeeper* archiveKeeper() { return m_keeper.get(); }

    // A new single-stock window, shown, with the code in its field (the member
    // starts the query there).
    StockWindow* openStockWindow(const QString& code);
    // A new top-10 window, shown.
    TopTenWindow* openTopTenWindow();
    // The watch-list window, shown and raised; one per main window.
    WatchListWindow* openWatchListWindow();
    // This window's watched stocks and the alerts of its results.
    const WatchList& watchList() const { return *m_watchList; }
    const AlertNotifier& alertNotifier() const { return *m_notifier; }
    // "지난 날" of the stock over the days kept, shown.
    StockDaysWindow* openStockDaysWindow(const QString& code);
    // The single-stock and top-10 windows still open, oldest first. Closing one
    // frees it.
    QList<QWidget*> liveWindows() const;

    Role role() const { return m_role; }
    // A bar across the window's foot, below the form (the replay's).
    void addBar(QWidget* bar);
    // A replay of the chosen day in a window of its own, shown; today's window
    // and its downloads go on untouched.
    ReplaySession* openReplay(const ReplayChoice& choice);
    // The replays still open, oldest first.
    QList<ReplaySession*> replays() const;

    // The comparison's result and the count of its changes the live windows follow.
    const ResultTable& results() const { return m_results; }
    // The result row the member selected last; -1 before any.
    qint32 selectedResultRow() const { return m_selectedResultRow; }
    bool isAutoMode() const;
    // The load buttons' buffer: the lines of the file read last, with the paths
    // tried since and why they were not read.
    const TextLines& loadLog() const { return m_loadLog; }

signals:
    // The window was closed.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBuySide();
    void setSellSide();
    void loadBuySide();
    void loadSellSide();
    void buildResult();
    void resetAll();
    void checkAutoRun();
    void onBuyCellSelected(int column, int row);
    void onSellCellSelected(int column, int row);
    void onResultCellSelected(int column, int row);
    void openStockOfSelectedRow();
    // The "다시보기" dialog; its choice opens a replay.
    void openReplayDialog();
    // A replay of a kept day from the minute (hour × 100 + minute), with the
    // stock's single-stock window following it.
    void openStockReplay(const QString& code, const QDate& day, int minute);
    // The "지난 날 보관" dialog; its choice is saved and followed at once.
    void openArchiveSettings();
    void followKeepChoice(const KeepChoice& choice);
    // The status bar's quiet note about time (ClockNotes), kept up to date.
    void showClockNotes();

    void setSide(QDateTimeEdit* picker, QLineEdit* nameField, QChar side);
    // Loads the file the name field names into the grid; `stem` becomes the
    // minute the grid shows, empty when it shows none.
    void loadSide(QLineEdit* nameField, StringGrid* grid, QString& stem);
    // A file read on its arrival, kept in the auto mode while it is its
    // side's newest; the load takes it when the file is still as read.
    void keepArrival(const QString& fileName, const SnapshotRead& snapshot);
    const SnapshotRead* arrivalOf(const QString& fileName, const QFileInfo& file) const;
    // Whether a file of the minute (its stem) came and is being read.
    bool isMinuteBeingRead(const QString& stem) const;
    // The minute whose run waited for its files' read, once they are read.
    void runDeferredMinute();
    void autoRun(const QDateTime& minute);
    void repaintGrids();
    // A replay's windows say so in their captions, not to be taken for today's.
    void markReplayTitle(QWidget* window) const;
    void openLiveWindow(QWidget* window);
    void clearDataFolder();
    // The places of this window and the live ones, into the layout file.
    void saveLayout();
    // The window's place and its grids' column widths, under its key.
    void keepPlace(const QString& key, const QWidget& window);
    void restorePlace(const QString& key, QWidget* window) const;

    std::unique_ptr<Ui::MainWindow> m_ui;
    AppContext& m_ctx;
    Role m_role;
    TransferWindow* m_transfer = nullptr;
    TextGrid m_buy{4, 1};
    TextGrid m_sell{4, 1};
    // The minutes the buy and sell grids show.
    QString m_buyStem;
    QString m_sellStem;
    ResultTable m_results;
    QTimer* m_autoTimer;
    TextLines m_loadLog;
    qint32 m_selectedResultRow = -1;
    std::shared_ptr<AutoRunGate> m_auto;
    std::unique_ptr<DayIndex> m_dayIndex;
    std::unique_ptr<SnapshotArrivals> m_arrivals;
    // The newest buy and sell file read on arrival, by name; their text only.
    struct Arrival {
        QString fileName;
        QDateTime slot;
        SnapshotRead snapshot;
    };
    std::array<Arrival, 2> m_newestArrivals;
    std::optional<QDateTime> m_deferredMinute;
    // Today's window keeps the files it stores when the member chose so.
    std::unique_ptr<ArchiveKeeper> m_keeper;
    KeepChoice m_keepChoice;
    QThreadPool m_pool;
    QList<QPointer<QWidget>> m_liveWindows;
    QList<QPointer<ReplaySession>> m_replays;
    // Where the member left the windows last time, and this time so far.
    WindowLayout m_layout;
    bool m_stockWindowsReopened = false;
    WatchList* m_watchList;
    AlertNotifier* m_notifier;
    QPointer<WatchListWindow> m_watchListWindow;
};

} // namespace vantorel
