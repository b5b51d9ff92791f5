#pragma once

#include "watch/AlertEngine.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace vantorel {

// Tells the member of new alerts without taking the keyboard from the window
// in use: a tray balloon where the desktop has a tray, otherwise a small
// window of its own in the screen's corner that never takes focus and closes
// by itself. Alerts of the same minute make one notice with their count.
class AlertNotifier : public QObject {
    Q_OBJECT
public:
    explicit AlertNotifier(QObject* parent = nullptr);
    ~AlertNotifier() override;

    void notify(const QList<Alert>& alerts);
    // A beep with each notice.
    void setSound(bool on) { m_sound = on; }
    bool sound() const { return m_sound; }

    // The notice shown last: its title and text.
    const QString& title() const { return m_title; }
    const QString& text() const { return m_text; }
    // The small window used where there is no tray; null until the first notice.
    QWidget* popup() const { return m_popup; }

private:
    void showPopup();

    QSystemTrayIcon* m_tray = nullptr;
    QPointer<QWidget> m_popup;
    QLabel* m_popupText = nullptr;
    QTimer* m_hideTimer;
    bool m_sound = false;
    int m_minute = -1; // of the notice shown last
    QList<Alert> m_ofMinute;
    QString m_title;
    QString m_text;
};

// One alert as a line of the notice and the log: "09:05 삼성전자(005930) 매수합 1,000 이상 (1,234)".
QString alertLine(const Alert& alert);
// "09:05" for 905.
QString minuteLabel(int minute);

} // namespace vantorel
