#pragma once

#include <QDateTime>
#include <QFrame>

#include <memory>

class QTimer;

namespace Ui {
class ReplayBar;
}

namespace vantorel {

class ReplayClock;

// The replay window's bar: the replay's time and speed, pause, resume, the next
// minute and the speed. At the day's end it stops the replay and says so.
class ReplayBar : public QFrame {
    Q_OBJECT
public:
    // The speeds the member may choose, in the order the boxes list them.
    static const QList<int>& speeds();

    ReplayBar(ReplayClock& clock, const QDateTime& end, QWidget* parent = nullptr);
    ~ReplayBar() override;

    // Says what went wrong with the replay's files (a missing or damaged one).
    void showProblem(const QString& text);
    // Whether the replay reached the day's end and stopped there.
    bool hasEnded() const { return m_ended; }

private:
    // The timer's tick: the time shown, and the end once it is reached.
    void refresh();
    void showButtons();

    std::unique_ptr<Ui::ReplayBar> m_ui;
    ReplayClock& m_clock;
    QDateTime m_end;
    QTimer* m_timer;
    bool m_ended = false;
};

} // namespace vantorel
