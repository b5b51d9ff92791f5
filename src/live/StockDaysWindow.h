#pragma once

#include "common/AppContext.h"
#include "live/StockDays.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class StockDaysWindow;
}

namespace vantorel {

// "지난 날": one stock over the days kept, as a heat map of each minute's
// balance (the days down, newest at the top, the minutes across). The days
// are read off the window thread as it opens; a double-click on a minute asks
// for a replay of that day from that minute.
class StockDaysWindow : public QWidget {
    Q_OBJECT
public:
    // Opens a replay of the day from the minute (hour × 100 + minute) with the
    // stock's single-stock window.
    using ReplayOpener = std::function<void(const QString& code, const QDate& day, int minute)>;
    // The choices of how many days to show; the most is what the window reads.
    static const QList<int>& dayChoices();

    StockDaysWindow(AppContext& context, QString archiveFolder, QString code, ReplayOpener openReplay,
                    QWidget* parent = nullptr);
    ~StockDaysWindow() override;

    const QString& code() const { return m_code; }
    // Whether the days have been read.
    bool isLoaded() const { return m_loaded; }

signals:
    // The days have been read and handed to the heat map.
    void loaded();

private:
    void load();
    void showDays(StockDays days, const QStringList& problems);
    void showChosenDays();
    // The colour scale chosen in the box, kept in settings.ini.
    void useChosenScale();
    void openReplayAt(const QDate& day, int minuteIndex);

    std::unique_ptr<Ui::StockDaysWindow> m_ui;
    AppContext& m_ctx;
    QString m_archiveFolder;
    QString m_code;
    ReplayOpener m_openReplay;
    QStringList m_problems;
    bool m_loaded = false;
};

} // namespace vantorel
