#pragma once

#include "common/AppContext.h"

#include <QWidget>

#include <memory>

namespace Ui {
class AccountLookupWindow;
}

namespace vantorel {

class CustomerDb;

// Lookup of a forgotten ID, and the once-a-day temporary password.
class AccountLookupWindow : public QWidget {
    Q_OBJECT
public:
    AccountLookupWindow(AppContext& context, CustomerDb& db, QWidget* parent = nullptr);
    ~AccountLookupWindow() override;

private:
    // The ID of the phone number or mail address typed, shown in the window.
    void lookUpId();
    // A new password for the ID and phone typed, sent to that phone.
    void sendTemporaryPassword();

    std::unique_ptr<Ui::AccountLookupWindow> m_ui;
    AppContext& m_ctx;
    CustomerDb& m_db;
};

} // namespace vantorel
