#pragma once

#include "app/LoginWindow.h"
#include "support/Controls.h"
#include "support/Typing.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace vantorel::test {

// The login window's controls, found by their names.
inline QLineEdit* idField(const LoginWindow& login) {
    return control<QLineEdit>(login, "idField");
}
inline QLineEdit* passwordField(const LoginWindow& login) {
    return control<QLineEdit>(login, "passwordField");
}
inline QCheckBox* saveIdBox(const LoginWindow& login) {
    return control<QCheckBox>(login, "saveIdBox");
}
inline void clickSignIn(const LoginWindow& login) {
    QTest::mouseClick(control<QPushButton>(login, "signInButton"), Qt::LeftButton);
}

// Types the pair over whatever the fields held and clicks "로그인".
inline void signIn(const LoginWindow& login, const QString& id, const QString& password) {
    retypeText(idField(login), id);
    retypeText(passwordField(login), password);
    clickSignIn(login);
}

} // namespace vantorel::test
