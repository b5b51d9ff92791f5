#pragma once

class QWidget;

namespace vantorel {

// A window with a fixed single border, minimise and close boxes and no maximise
// box, whose client area is `width` × `height` pixels.
void makeFixedWindow(QWidget* window, int width, int height);
// A title: bold, 1.6 times the platform's type, so that it grows with it. A
// Designer form holds fonts in whole points only, hence here.
void makeTitle(QWidget* label);

} // namespace vantorel
