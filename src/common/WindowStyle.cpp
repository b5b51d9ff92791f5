#include "common/WindowStyle.h"

#include <QWidget>

namespace vantorel {

void makeFixedWindow(QWidget* window, int width, int height) {
    window->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(width, height);
}

void makeTitle(QWidget* label) {
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.6);
    label->setFont(font);
}

} // namespace vantorel
