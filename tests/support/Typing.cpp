#include "support/Typing.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <stdexcept>

namespace vantorel::test {

void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int key = 0;
        if (u >= u'a' && u <= u'z')
            key = Qt::Key_A + (u - u'a');
        else if (u < 0x80 && u >= 0x20)
            key = u; // Qt's keys for printable ASCII are the upper-case codes
        pressKey(widget, key, Qt::NoModifier, QString(c));
    }
}

void retypeText(QWidget* field, const QString& text) {
    pressKey(field, Qt::Key_End, Qt::NoModifier, {});
    pressKey(field, Qt::Key_Home, Qt::ShiftModifier, {});
    if (text.isEmpty())
        pressKey(field, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    else
        typeText(field, text);
}

void stepPickerPart(QDateTimeEdit* picker, QDateTimeEdit::Section part, int steps) {
    const char* letters = part == QDateTimeEdit::YearSection     ? "yyyy"
                          : part == QDateTimeEdit::MonthSection  ? "MM"
                          : part == QDateTimeEdit::DaySection    ? "dd"
                          : part == QDateTimeEdit::HourSection   ? "HH"
                          : part == QDateTimeEdit::MinuteSection ? "mm"
                                                                 : nullptr;
    const qsizetype at = letters ? picker->displayFormat().indexOf(QLatin1String(letters)) : -1;
    auto* text = picker->findChild<QLineEdit*>();
    if (at < 0 || !text)
        throw std::logic_error("the picker does not show that part");
    // The first point whose click puts the cursor just after the part's first character.
    const int y = text->height() / 2;
    int x = 0;
    while (x < text->width() && text->cursorPositionAt(QPoint(x, y)) <= at)
        ++x;
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, y));
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(picker, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
}

void commitText(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

void doubleClick(QWidget* widget, QPoint at) {
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // What the first click set off runs before the second click arrives.
    QCoreApplication::processEvents();
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QCoreApplication::processEvents();
}

void doubleClickWhileBusy(QWidget* widget, QPoint at) {
    QWindow* window = widget->window()->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {}, window->mapFromGlobal(widget->mapToGlobal(at)));
}

QWidget* keyboardTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

} // namespace vantorel::test
