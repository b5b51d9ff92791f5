#pragma once

#include "support/Controls.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <stdexcept>
#include <string>

namespace vantorel::test {

// Chooses the window's menu item of this object name with the mouse: a click on
// its entry in the menu bar and, for an item of a drop-down menu, a click on the
// item once the menu is open.
inline void chooseMenuItem(const QMainWindow& window, const char* actionName) {
    QAction* item = control<QAction>(window, actionName);
    QMenuBar* bar = window.menuBar();
    if (bar->actions().contains(item)) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
        return;
    }
    for (QAction* entry : bar->actions()) {
        QMenu* menu = entry->menu();
        if (!menu || !menu->actions().contains(item))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entry).center());
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            throw std::logic_error(std::string("menu \"") + entry->text().toStdString() + "\" did not open");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        return;
    }
    throw std::logic_error(std::string("\"") + actionName + "\" is in none of the menu bar's menus");
}

} // namespace vantorel::test
