#pragma once

#include <QString>

#include <QRect>
#include <QSize>

#include <optional>

class QAbstractButton;
class QKeySequence;
class QWidget;

namespace vantorel {

// Whether a resizable window has a maximise box: the windows of grids and
// charts have; the small forms (signing in, the member services) have not.
enum class Maximise { Allowed, Not };
// A window the member resizes, with minimise and close boxes. It opens at
// `size` where its screen has room for it, or at the room there is (never
// smaller than its layout allows).
void makeResizableWindow(QWidget* window, QSize size, Maximise maximise = Maximise::Allowed);
// Puts the window where the member left it: at the frame's place, at `size`
// when the member's size was kept. A place off every screen today leaves the
// window where it opens; one that no longer fits its screen is brought back on
// it whole.
void putWhereLeft(QWidget* window, const std::optional<QRect>& frame, std::optional<QSize> size = {});
// Moves the window, and makes it smaller where it must, so that it lies wholly
// on the screen that shows most of it.
void bringOnScreen(QWidget* window);
// The keys press the button anywhere in its window (while it shows and is
// enabled); its tooltip names them after what it says.
void addShortcut(QAbstractButton* button, const QList<QKeySequence>& keys);
// Ctrl+W closes the window.
void addCloseShortcut(QWidget* window);
// A title: bold, 1.6 times the platform's type, so that it grows with it. A
// Designer form holds fonts in whole points only, hence here.
void makeTitle(QWidget* label);

// The screens as the desktop has them (name, size, place, scale, dpi), one a
// line, or "(none)": for the start's log line and the diagnostics bundle.
QString describeScreens();

} // namespace vantorel
