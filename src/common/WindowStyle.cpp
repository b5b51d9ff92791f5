/*
 * Helpers that shape top-level widgets: window flags and a start size fitted to the screen's
 * available area, restoring a saved frame through WindowLayout's screen checks, keyboard shortcuts
 * that click buttons and name their keys in the tooltip, a larger bold title font, and a text
 * description of the screens. putWhereLeft resizes first, then moves, then calls bringOnScreen,
 * which works on frameGeometry so the drawn frame is included.
 */
#include "common/WindowStyle.h"

#include "common/WindowLayout.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace vantorel {

namespace {

// Room kept for the frame the window system draws around a window that is not
// shown yet (its title bar above all).
constexpr QSize kFrameAllowance(16, 40);

QRect availableAreaOf(const QWidget* window) {
    // Before a window has a screen, the primary one is used; with no screen at all, the result is
    // an invalid QRect, which callers test.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The available areas of today's screens (without task bars and docks).
QList<QRect> availableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

} // namespace

void makeResizableWindow(QWidget* window, QSize size, Maximise maximise) {
    // These flags replace any the window had; maximise is added only when allowed.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (maximise == Maximise::Allowed)
        flags |= Qt::WindowMaximizeButtonHint;
    window->setWindowFlags(flags);
    const QRect area = availableAreaOf(window);
    // Fitting to the screen comes first and the minimum size hint last, so the hint wins. For
    // example, 1600x1000 on a 1366x728 area becomes 1350x688.
    if (area.isValid())
        size = size.boundedTo(area.size() - kFrameAllowance);
    window->resize(size.expandedTo(window->minimumSizeHint()));
}

void putWhereLeft(QWidget* window, const std::optional<QRect>& frame, std::optional<QSize> size) {
    if (size)
        window->resize(size->expandedTo(window->minimumSizeHint()));
    const QList<QRect> screens = availableScreenAreas();
    // With no usable frame, the window stays where the system puts it and only its size is fitted
    // to the current screen.
    if (!frame || !isOnScreens(*frame, screens)) {
        if (size)
            window->resize(size->boundedTo(availableAreaOf(window).size() - kFrameAllowance));
        return;
    }
    window->move(frame->topLeft());
    bringOnScreen(window);
}

void bringOnScreen(QWidget* window) {
    // The frame the window system draws, as wide as it is now (none before the
    // window first shows).
    const QRect frame = window->frameGeometry();
    const QRect shown = broughtOnScreen(frame, availableScreenAreas());
    if (shown == frame)
        return;
    // The decoration is the frame minus the client size, so resize receives a client size.
    const QSize decoration = frame.size() - window->size();
    window->resize(shown.size() - decoration);
    window->move(shown.topLeft());
}

void addShortcut(QAbstractButton* button, const QList<QKeySequence>& keys) {
    QStringList names;
    for (const QKeySequence& key : keys) {
        // The shortcut belongs to the button's window, so it works anywhere in that window.
        auto* shortcut = new QShortcut(key, button->window());
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            // The keys do nothing while the button is hidden or disabled.
            if (button->isVisibleTo(button->window()) && button->isEnabled())
                button->click();
        });
        names << key.toString(QKeySequence::NativeText);
    }
    const QString purpose = button->toolTip().isEmpty() ? button->text() : button->toolTip();
    // The key names are appended to the purpose, for example "Refresh (F5, Ctrl+R)".
    button->setToolTip(QStringLiteral("%1 (%2)").arg(purpose, names.join(QStringLiteral(", "))));
}

void addCloseShortcut(QWidget* window) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
}

void makeTitle(QWidget* label) {
    QFont font = label->font();
    font.setBold(true);
    // The title is 1.6 times the label's current point size.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    label->setFont(font);
}

QString describeScreens() {
    QStringList lines;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        lines << QStringLiteral("%1: %2x%3 at %4,%5, scale %6, %7 dpi")
                     .arg(screen->name())
                     .arg(g.width())
                     .arg(g.height())
                     .arg(g.x())
                     .arg(g.y())
                     .arg(screen->devicePixelRatio())
                     .arg(screen->logicalDotsPerInch());
    }
    // With no screens, the text reads "(none)".
    return lines.isEmpty() ? QStringLiteral("(none)") : lines.join(u'\n');
}

} // namespace vantorel
