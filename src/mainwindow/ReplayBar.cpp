/*
 * Shows a replay clock's time and speed and drives it through pause, resume, next-minute and speed
 * controls, stopping it at the day's end. A 100 ms timer calls refresh. Refresh reads the clock
 * and, once it reaches m_end, pauses it, latches m_ended and pins the shown time to the end. It
 * then sets the buttons from the clock's paused state. After the end, showProblem is ignored and
 * every control stays disabled.
 */
#include "mainwindow/ReplayBar.h"

#include "ui_ReplayBar.h"

#include "common/ReplayClock.h"

#include <QTimer>

namespace vantorel {

const QList<int>& ReplayBar::speeds() {
    static const QList<int> all{1, 5, 10, 30, 60};
    return all;
}

ReplayBar::ReplayBar(ReplayClock& clock, const QDateTime& end, QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui::ReplayBar>())
    , m_clock(clock)
    , m_end(end)
    , m_timer(new QTimer(this)) {
    m_ui->setupUi(this);
    // indexOf gives -1 for a speed not in the list, which falls back to the first entry; the box's
    // signal is connected only below, so this does not change the clock's speed.
    m_ui->speedBox->setCurrentIndex(std::max(0, int(speeds().indexOf(clock.speed()))));

    connect(m_ui->pauseButton, &QPushButton::clicked, this, [this] {
        m_clock.pause();
        m_ui->replayStateLabel->setText(QStringLiteral("일시정지"));
        m_ui->replayStateLabel->setToolTip({});
        refresh();
    });
    connect(m_ui->resumeButton, &QPushButton::clicked, this, [this] {
        m_clock.resume();
        m_ui->replayStateLabel->clear();
        m_ui->replayStateLabel->setToolTip({});
        refresh();
    });
    connect(m_ui->nextMinuteButton, &QPushButton::clicked, this, [this] {
        m_clock.stepMinute();
        refresh();
    });
    connect(m_ui->speedBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 (an emptied box) leaves the clock's speed as it was.
        if (index >= 0 && index < speeds().size())
            m_clock.setSpeed(speeds()[index]);
        refresh();
    });

    // At ×60 each 100 ms tick moves the shown time about 6 seconds.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &ReplayBar::refresh);
    m_timer->start();
    refresh();
}

ReplayBar::~ReplayBar() = default;

void ReplayBar::showProblem(const QString& text) {
    // Once ended, the end message keeps the label.
    if (m_ended)
        return;
    // A file's name and why run longer than the bar: cut to fit, whole in the tooltip.
    QLabel* label = m_ui->replayStateLabel;
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
    label->setToolTip(text);
}

void ReplayBar::refresh() {
    QDateTime now = m_clock.now();
    // m_ended never resets, so the clock is paused only on the first tick that reaches the end.
    if (!m_ended && now >= m_end) {
        m_clock.pause();
        m_ended = true;
        m_ui->replayStateLabel->setText(m_end.toString(QStringLiteral("HH:mm")) +
                                        QStringLiteral(" 장 마감: 다시보기가 끝났습니다"));
        m_ui->replayStateLabel->setToolTip({});
    }
    // The clock may have run past the end before this tick (up to about 6 seconds at ×60), so the
    // end itself is shown.
    if (m_ended)
        now = m_end;
    m_ui->replayTimeLabel->setText(QStringLiteral("다시보기 ") +
                                   now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                   QStringLiteral(" ×") + QString::number(m_clock.speed()));
    showButtons();
}

void ReplayBar::showButtons() {
    const bool paused = m_clock.isPaused();
    m_ui->pauseButton->setEnabled(!m_ended && !paused);
    m_ui->resumeButton->setEnabled(!m_ended && paused);
    m_ui->nextMinuteButton->setEnabled(!m_ended);
    m_ui->speedBox->setEnabled(!m_ended);
}

} // namespace vantorel
