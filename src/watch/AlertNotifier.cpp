/*
 * Logs every alert and turns each batch into one notice. Alerts of the same minute as the last
 * notice accumulate in m_ofMinute, and the title and text are rebuilt from that whole set, so a
 * later call in the same minute replaces the earlier notice with the combined count. The notice
 * goes to a tray balloon, created on first use, where tray messages are supported. Otherwise it
 * goes to a frameless popup in the primary screen's corner, which a single-shot timer hides. An
 * optional beep follows either path.
 */
#include "watch/AlertNotifier.h"

#include "log/Log.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// Both the balloon's duration and the popup's hide delay: 8 seconds.
constexpr int kShownMs = 8000;
// Lines a notice lists before it only counts the rest.
constexpr int kListedLines = 4;

// A red disc inset by one pixel in a transparent 16×16 picture, used as the tray icon.
QIcon alertIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 0, 0));
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.end();
    return QIcon(picture);
}

} // namespace

// Each part is padded to two digits, so 1530 gives "15:30" and 905 gives "09:05".
QString minuteLabel(int minute) {
    return QStringLiteral("%1:%2")
        .arg(minute / 100, 2, 10, QLatin1Char('0'))
        .arg(minute % 100, 2, 10, QLatin1Char('0'));
}

// A stock without a name shows its code alone; the Korean locale groups 1234 as "1,234".
QString alertLine(const Alert& alert) {
    const QString stock =
        alert.name.isEmpty() ? alert.code : alert.name + QLatin1Char('(') + alert.code + QLatin1Char(')');
    return QStringLiteral("%1 %2 %3 (매수합 %4)")
        .arg(minuteLabel(alert.minute), stock, describeRule(alert.rule),
             QLocale(QLocale::Korean).toString(alert.value));
}

AlertNotifier::AlertNotifier(QObject* parent)
    : QObject(parent)
    , m_hideTimer(new QTimer(this)) {
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kShownMs);
    // The popup is held by a QPointer, so it reads null if the widget has been destroyed.
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_popup)
            m_popup->hide();
    });
}

AlertNotifier::~AlertNotifier() {
    // The popup has no parent, so it is deleted here; deleting a null pointer does nothing.
    delete m_popup;
}

void AlertNotifier::notify(const QList<Alert>& alerts) {
    if (alerts.isEmpty())
        return;
    for (const Alert& alert : alerts)
        qCInfo(lcAlerts).noquote() << QStringLiteral("%1 %2 %3 %4: 매수합 %5, before %6")
                                          .arg(alert.minute, 4, 10, QLatin1Char('0'))
                                          .arg(alert.code, alert.name)
                                          .arg(ruleName(alert.rule.kind))
                                          .arg(alert.value)
                                          .arg(alert.previous);
    // A burst within one minute (several results, or several rules) is one notice.
    const int minute = alerts.first().minute;
    // The batch's minute is taken from its first alert; m_minute starts at -1, so the first notice
    // always starts a fresh set.
    if (minute != m_minute)
        m_ofMinute.clear();
    m_minute = minute;
    m_ofMinute += alerts;

    if (m_ofMinute.size() == 1) {
        m_title = QStringLiteral("관심종목 알림");
        m_text = alertLine(m_ofMinute.first());
    } else {
        m_title = QStringLiteral("관심종목 알림 %1건").arg(m_ofMinute.size());
        QStringList lines;
        // With six alerts in the minute, four lines are listed, followed by "외 2건".
        for (qsizetype i = 0; i < m_ofMinute.size() && i < kListedLines; ++i)
            lines << alertLine(m_ofMinute[i]);
        if (m_ofMinute.size() > kListedLines)
            lines << QStringLiteral("외 %1건").arg(m_ofMinute.size() - kListedLines);
        m_text = lines.join(QLatin1Char('\n'));
    }

    if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
        // The tray icon is created lazily with this as its parent.
        if (!m_tray) {
            m_tray = new QSystemTrayIcon(alertIcon(), this);
            m_tray->setToolTip(QStringLiteral("관심종목 알림"));
        }
        m_tray->show();
        m_tray->showMessage(m_title, m_text, QSystemTrayIcon::Information, kShownMs);
    } else {
        showPopup();
    }
    if (m_sound)
        QApplication::beep();
}

void AlertNotifier::showPopup() {
    if (!m_popup) {
        // A tool window that is shown without being activated and never takes
        // focus: the member keeps typing where they were.
        m_popup = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                           Qt::WindowDoesNotAcceptFocus);
        m_popup->setObjectName(QStringLiteral("alertPopup"));
        m_popup->setAttribute(Qt::WA_ShowWithoutActivating);
        m_popup->setFocusPolicy(Qt::NoFocus);
        m_popup->setAttribute(Qt::WA_StyledBackground);
        m_popup->setStyleSheet(
            QStringLiteral("QWidget#alertPopup { background: #fffbe6; border: 1px solid #c00000; }"));
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(10, 8, 10, 8);
        m_popupText = new QLabel(m_popup);
        m_popupText->setObjectName(QStringLiteral("alertPopupText"));
        m_popupText->setTextFormat(Qt::PlainText);
        layout->addWidget(m_popupText);
    }
    // The label is plain text, so names are shown as they are; the title takes the first line.
    m_popupText->setText(m_title + QLatin1Char('\n') + m_text);
    // The popup is resized before it is placed, so that the corner position uses the new text's
    // size.
    m_popup->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The popup sits 12 pixels inside the available area's bottom-right corner, which excludes
        // the taskbar.
        m_popup->move(area.right() - m_popup->width() - 12, area.bottom() - m_popup->height() - 12);
    }
    m_popup->show();
    // Starting the timer again restarts the countdown, so each notice gets the full display time.
    m_hideTimer->start();
}

} // namespace vantorel
