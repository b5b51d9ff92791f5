#pragma once

#include "common/AppContext.h"
#include "common/UrlOpener.h"
#include "memberdb/CustomerDb.h"

#include <QMainWindow>

#include <memory>
#include <vector>

namespace Ui {
class LoginWindow;
}

namespace vantorel {

class SchedulerWindow;
class MainWindow;
class TransferWindow;

// The application's main window for the whole run: signs the member in, owns the
// database connection, and opens the member-service windows from its menu.
class LoginWindow : public QMainWindow {
    Q_OBJECT
public:
    // The opener shows the site's notices in the member's browser.
    LoginWindow(AppContext& context, UrlOpener& urlOpener, QWidget* parent = nullptr);
    ~LoginWindow() override;

    CustomerDb& database() { return m_db; }
    MainWindow* mainWindow() const { return m_mainWindow.get(); }
    TransferWindow* transferWindow() const { return m_transferWindow.get(); }
    SchedulerWindow* schedulerWindow() const { return m_schedulerWindow.get(); }
    // The member-service and manual windows opened so far, oldest first.
    const std::vector<std::unique_ptr<QWidget>>& serviceWindows() const { return m_serviceWindows; }

    // Raises and activates the window the member works in: an open box, else
    // the main window once signed in, else this one.
    void bringForward();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The ID the member asked to keep, from the settings file.
    void loadSavedId();
    void saveId(const QString& userId);
    void forgetSavedId();

    // The login button (and Enter in the password field): keeps or forgets the
    // ID as the box says, then lets the member in if the database agrees.
    void signIn();
    // False, after telling the member why, when the database refuses the pair.
    bool credentialsAccepted();
    void openWorkWindows();

    // Opens the site's notice in the browser, if it has one, before the window is used.
    void checkNotice();

    void openSignUpWindow();
    void openAccountLookupWindow();
    void openPasswordChangeWindow();
    void openManualWindow();
    template <typename Window, typename... Args> Window* openServiceWindow(Args&&... args);

    std::unique_ptr<Ui::LoginWindow> m_ui;
    AppContext& m_ctx;
    UrlOpener& m_urlOpener;
    CustomerDb m_db;
    // Declared so that they are destroyed in the reverse order of need: the
    // scheduler and the main window both use the transfer window.
    std::unique_ptr<TransferWindow> m_transferWindow;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<SchedulerWindow> m_schedulerWindow;
    std::vector<std::unique_ptr<QWidget>> m_serviceWindows;
};

} // namespace vantorel
