/*
 * Declares the password change window, which owns its generated form and keeps references to the
 * application context and the customer database.
 */
#pragma once

#include "common/AppContext.h"

#include <QWidget>

#include <memory>

namespace Ui {
class PasswordChangeWindow;
}

namespace vantorel {

class CustomerDb;

// Replaces a member's password.
class PasswordChangeWindow : public QWidget {
    Q_OBJECT
public:
    PasswordChangeWindow(AppContext& context, CustomerDb& db, QWidget* parent = nullptr);
    ~PasswordChangeWindow() override;

private:
    void changePassword();

    std::unique_ptr<Ui::PasswordChangeWindow> m_ui;
    AppContext& m_ctx;
    CustomerDb& m_db;
};

} // namespace vantorel
