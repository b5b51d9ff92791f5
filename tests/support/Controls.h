#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace vantorel::test {

// The control of type T that the window holds under this object name. A test
// that asks for one the window lacks fails there, with the name it asked for.
template <typename T> T* control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        throw std::logic_error(std::string("no ") + T::staticMetaObject.className() + " named \"" + name +
                               "\" in " + window.metaObject()->className());
    }
    return found;
}

} // namespace vantorel::test
