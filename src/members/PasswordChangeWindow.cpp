/*
 * Window that passes the typed ID and both passwords to replacePassword and reports the outcome;
 * the change button is wired through connectGuarded, and the window closes only after a change
 * succeeded.
 */
#include "members/PasswordChangeWindow.h"

#include "ui_PasswordChangeWindow.h"

#include "common/Error.h"
#include "common/FilteredInput.h"
#include "common/Guard.h"
#include "common/WindowStyle.h"
#include "memberdb/Credentials.h"
#include "members/PasswordChange.h"

namespace vantorel {

PasswordChangeWindow::PasswordChangeWindow(AppContext& context, CustomerDb& db, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::PasswordChangeWindow>())
    , m_ctx(context)
    , m_db(db) {
    m_ui->setupUi(this);
    installKeyFilter(m_ui->idField, allowOnlyEnglishAndNumbers);
    installKeyFilter(m_ui->oldPasswordField, allowOnlyEnglishAndNumbers);
    installKeyFilter(m_ui->newPasswordField, allowOnlyEnglishAndNumbers);

    makeResizableWindow(this, QSize(295, 226), Maximise::Not);

    connectGuarded(m_ui->changeButton, &QPushButton::clicked, this, m_ctx.messages,
                   &PasswordChangeWindow::changePassword);
}

PasswordChangeWindow::~PasswordChangeWindow() = default;

void PasswordChangeWindow::changePassword() {
    // Starts as WrongPassword but is read only after replacePassword returned, because the catch
    // returns early.
    PasswordChangeOutcome outcome = PasswordChangeOutcome::WrongPassword;
    try {
        outcome = replacePassword(m_db, m_ui->idField->text(), m_ui->oldPasswordField->text(),
                                  m_ui->newPasswordField->text());
    } catch (const Error& e) {
        // A database error is shown with its text and leaves the window open with the fields as
        // typed.
        m_ctx.messages.show(QStringLiteral("Error updating password: ") + e.text());
        return;
    }
    if (outcome == PasswordChangeOutcome::Locked) {
        m_ctx.messages.show(lockedIdMessage());
        return;
    }
    if (outcome == PasswordChangeOutcome::WrongPassword) {
        m_ctx.messages.show(QStringLiteral("Invalid ID or Password."));
        return;
    }
    // Reached only for Changed, the one outcome left after Locked and WrongPassword.
    m_ctx.messages.show(QStringLiteral("Password updated successfully!"));
    close();
}

} // namespace vantorel
