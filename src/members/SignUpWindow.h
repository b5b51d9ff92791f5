#pragma once

#include "common/AppContext.h"

#include <QWidget>

#include <memory>

namespace Ui {
class SignUpWindow;
}

namespace vantorel {

class CustomerDb;
class DeviceKey;

// Sign-up with a phone number proven by an SMS code.
class SignUpWindow : public QWidget {
    Q_OBJECT
public:
    SignUpWindow(AppContext& context, CustomerDb& db, const DeviceKey& deviceKey, QWidget* parent = nullptr);
    ~SignUpWindow() override;

    // The ID was found free once; typing another one later does not undo it.
    bool idChecked() const { return m_idChecked; }
    // The member typed the code that was sent.
    bool phoneVerified() const { return m_phoneVerified; }
    // The code of the last request, empty before the first.
    const QString& sentCode() const { return m_sentCode; }
    // The device key the last code request was checked under.
    const QString& requestingDevice() const { return m_requestingDevice; }

signals:
    // The phone number is registered already: the member is sent to the ID lookup.
    void lookupRequested();
    // The member was created: the login window comes forward.
    void signedUp();

private:
    void checkId();
    void sendCode();
    void verifyCode();
    void signUp();
    void insertMember();

    QString mailAddress() const;
    // A failed check: its message, and the focus where the member fixes it.
    void refuse(const QString& message, QWidget* focus);

    std::unique_ptr<Ui::SignUpWindow> m_ui;
    AppContext& m_ctx;
    CustomerDb& m_db;
    const DeviceKey& m_deviceKey;
    bool m_idChecked = false;
    bool m_phoneVerified = false;
    QString m_sentCode;
    QString m_requestingDevice;
};

} // namespace vantorel
