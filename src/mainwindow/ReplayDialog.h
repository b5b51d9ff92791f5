#pragma once

#include "common/AppContext.h"

#include <QDate>
#include <QDialog>
#include <QTextCharFormat>
#include <QTime>

#include <memory>

namespace Ui {
class ReplayDialog;
}

namespace vantorel {

// What the member chose to replay.
struct ReplayChoice {
    QDate day;
    QTime start;
    int speed = 1;
    // The folder of a day written by `vantorel-cli follow`; empty: the data server.
    QString archiveFolder;
};

// The replay's day, source, start time and speed. The day comes from the data
// server (any earlier day) or from an archive folder (the days it holds).
class ReplayDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReplayDialog(AppContext& context, QWidget* parent = nullptr);
    ~ReplayDialog() override;

    // As the controls stand.
    ReplayChoice choice() const;

private:
    // The calendar offers the source's days.
    void showSourceDays();
    // The data server has no day the exchange is closed (a weekend, a holiday):
    // a choice of one moves on to the next trading day the way the member went
    // (back to the last one, past the calendar's end).
    void keepToTradingDays();
    void browse();
    // Accepts the choice, or says why it cannot be replayed.
    void start();

    std::unique_ptr<Ui::ReplayDialog> m_ui;
    AppContext& m_ctx;
    QList<QDate> m_archiveDays;
    // The day chosen before the last change, and how the calendar shows
    // weekends when it offers them.
    QDate m_chosenDay;
    QTextCharFormat m_weekendLook;
};

} // namespace vantorel
