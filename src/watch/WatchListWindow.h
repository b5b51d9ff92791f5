#pragma once

#include "common/AppContext.h"
#include "common/TextGrid.h"
#include "live/StockSearch.h"
#include "watch/WatchRules.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QSpinBox;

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
    // The stock list's context menu offers "지난 날" of the stock right-clicked.
    void offerStockDays(StockOpener open);

private:
    void addStock();
    void removeStock();
    void onStockSelected(int column, int row);
    void applyRules();
    void showStocks();
    void showRules();
    void showLog();
    void showStatus(const QString& text = {});
    void openStockOfRow(const TextGrid& grid, int row, int codeColumn);

    std::unique_ptr<Ui::WatchListWindow> m_ui;
    AppContext& m_ctx;
    WatchList& m_list;
    AlertNotifier& m_notifier;
    StockOpener m_openStock;
    TextGrid m_stockRows{4, 1};
    TextGrid m_logRows{6, 1};
    QString m_chosen;
    int m_selectedStockRow = 0;
    int m_selectedLogRow = 0;
    bool m_showing = false; // the boxes are being set from the list, not by the member
};

} // namespace vantorel
