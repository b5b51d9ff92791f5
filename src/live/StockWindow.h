#pragma once

#include "common/AppContext.h"
#include "live/StockDay.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace Ui {
class StockWindow;
}

namespace vantorel {

class DayIndex;
class TransferWindow;

// Follows one stock through the trading day: a row for each minute whose two
// snapshots are in, with the stock's buy and sell counts and their difference,
// and a new row as each minute arrives. A chart beside the grid shows the same.
class StockWindow : public QWidget {
    Q_OBJECT
public:
    // Files missing from the data folder are asked for through `transfer`.
    StockWindow(AppContext& context, DayIndex& index, TransferWindow* transfer, QWidget* parent = nullptr);
    ~StockWindow() override;

    // Puts the code in the field for the member to start the query.
    void setCode(const QString& code);
    // The code of the last query, or the one in the field before any.
    QString followedCode() const;
    // The chart beside the grid, as the chart button shows it.
    void showChart(bool show);
    bool isChartShown() const;
    // Whether the live refresh is on: a query has shown its rows and nothing
    // has been typed since.
    bool isFollowing() const { return m_following; }
    // Puts the code in the field and starts the query, as 조회 does.
    void follow(const QString& code);
    // The grid's context menu offers "지난 날" of the stock followed.
    void offerStockDays(std::function<void(const QString& code)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runQuery();
    void requestDayFiles();
    void clearRows();
    void refreshLive();
    void toggleChart();
    bool onCodeKeyPress(int key, const QString& text);
    void showRows();
    void refreshChart();
    bool bothPresent(const QString& stem) const;

    std::unique_ptr<Ui::StockWindow> m_ui;
    AppContext& m_ctx;
    DayIndex& m_index;
    TransferWindow* m_transfer;
    TextGrid m_slots{4, 2};
    StockDay m_day;
    QTimer* m_refreshTimer;
    // The minutes of the day so far, as the query asked for them.
    QStringList m_queryStems;
    QString m_queryCode;
    bool m_following = false;
    // The minute the live refresh appended last.
    QString m_lastAppendedStem;
    // Counts the queries, so that one still waiting for the index is dropped
    // when another starts or the member types.
    int m_query = 0;
};

} // namespace vantorel
