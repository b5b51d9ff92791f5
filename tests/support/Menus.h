#pragma once

#include "support/Controls.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <memory>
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

// Opens the widget's context menu at the point, as a right-click does, and
// clicks the item that reads `text` (its mnemonic and shortcut left out);
// false when the menu had no such item.
inline bool chooseContextMenuItem(QWidget* widget, QPoint at, const QString& text) {
    struct Outcome {
        bool seen = false;
        bool chosen = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const auto choose = [outcome, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (outcome->seen || !menu)
            return;
        outcome->seen = true;
        for (QAction* item : menu->actions()) {
            if (item->isEnabled() && item->text().section(u'\t', 0, 0).remove(u'&') == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
                outcome->chosen = true;
                return;
            }
        }
        menu->close();
    };
    // A menu that runs an event loop of its own is chosen from inside it; one
    // that only pops up, once the event has been handled.
    QTimer::singleShot(0, widget, choose);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    choose();
    return outcome->chosen;
}

} // namespace vantorel::test
