#pragma once

#include "common/AppContext.h"
#include "common/TextGrid.h"
#include "live/StockSearch.h"
#include "watch/KeptDayAlerts.h"
#include "watch/WatchRules.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QSpinBox;
class QTimer;

namespace Ui {
class WatchListWindow;
}

namespace vantorel {

class AlertNotifier;
class WatchList;

// The member's watched stocks of one main window: add and remove them, choose
// each one's alert rules, and read the alerts so far. A double-click on a
// stock or an alert opens that stock's single-stock window.
class WatchListWindow : public QWidget {
    Q_OBJECT
public:
    using StockOpener = std::function<void(const QString& code)>;
    using StockSource = std::function<QList<StockEntry>()>;

    // The code field offers the stocks `stocks` gives as the member types.
    WatchListWindow(AppContext& context, WatchList& list, AlertNotifier& notifier, StockOpener openStock,
                    StockSource stocks, QWidget* parent = nullptr);
    ~WatchListWindow() override;

    // The stock whose rules the boxes show; empty when none is chosen.
    const QString& chosenCode() const { return m_chosen; }
    // The days kept in the archive folder: the stock list's context menu offers
    // "지난 날" of the stock right-clicked, and each rule of the chosen stock
    // tells on how many of them it would have alerted and when it did last
    // (worked out off the window thread whenever the rules change).
    void offerStockDays(StockOpener open, const QString& archiveFolder);
    // Whether the rules' history over the days kept is being worked out, or
    // will be once the rules rest.
    bool isTryingKeptDays() const;

private:
    void addStock();
    void removeStock();
    void onStockSelected(int column, int row);
    void applyRules();
    void showStocks();
    void showRules();
    void showLog();
    void tryKeptDays();
    void showHistory();
    void showStatus(const QString& text = {});
    void openStockOfRow(const TextGrid& grid, int row, int codeColumn);

    std::unique_ptr<Ui::WatchListWindow> m_ui;
    AppContext& m_ctx;
    WatchList& m_list;
    AlertNotifier& m_notifier;
    StockOpener m_openStock;
    TextGrid m_stockRows{4, 1};
    TextGrid m_logRows{6, 1};
    TextGrid m_historyRows{3, 1};
    QString m_archiveFolder;
    KeptDaysHistory m_history;
    QTimer* m_historyTimer;
    // The runs asked for and the one shown: only the run of the rules as they
    // stand now is shown.
    int m_historyAsked = 0;
    int m_historyShown = 0;
    QString m_chosen;
    int m_selectedStockRow = 0;
    int m_selectedLogRow = 0;
    bool m_showing = false; // the boxes are being set from the list, not by the member
};

} // namespace vantorel
