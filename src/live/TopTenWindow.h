#pragma once

#include "common/AppContext.h"
#include "live/TopTen.h"

#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace Ui {
class TopTenWindow;
}

namespace vantorel {

class ResultTable;

// The ten strongest buy and sell balances of the comparison's result.
class TopTenWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the single-stock window of a code.
    using StockOpener = std::function<void(const QString& code)>;

    // Follows the result table and its counter; a double-clicked stock opens
    // through `openStock`.
    TopTenWindow(AppContext& context, const ResultTable& results, StockOpener openStock,
                 QWidget* parent = nullptr);
    ~TopTenWindow() override;

    // What the lists show and remember.
    const TopTen& lists() const { return m_lists; }
    // Whether "조회" has started following the result.
    bool isFollowing() const { return m_following; }
    // The result counter as the lists last showed it.
    qint32 seenResultCount() const { return m_seenResultCount; }
    qint32 selectedBuyRow() const { return m_selectedBuyRow; }
    qint32 selectedSellRow() const { return m_selectedSellRow; }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    // The timer's tick: the lists follow a result counted since the last one.
    void refresh();

private:
    void startFollowing();
    void onConditionChanged();
    void onBuyCellSelected(int column, int row);
    void onSellCellSelected(int column, int row);
    void openBuyStock();
    void openSellStock();
    void toggleWidth();
    void openStockOfRow(const TextGrid& list, int row);
    void showWidthIcon();

    std::unique_ptr<Ui::TopTenWindow> m_ui;
    AppContext& m_ctx;
    const ResultTable& m_results;
    StockOpener m_openStock;
    TopTen m_lists;
    QTimer* m_refreshTimer;
    bool m_following = false;
    qint32 m_seenResultCount = 0;
    // The minute of the result the lists show.
    QString m_shownStem;
    qint32 m_selectedBuyRow = 0;
    qint32 m_selectedSellRow = 0;
};

} // namespace vantorel
