#pragma once

#include "common/AppContext.h"
#include "common/UrlOpener.h"
#include "memberdb/CustomerDb.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;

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

    void FormCreate();
    void FormShow();
    void LoadIDFromIni();
    void SaveIDToIni(const QString& UserID);
    void DeleteIDFromIni();
    void Button1Click();
    void LoginCheck();
    void N2Click();
    void N3Click();
    void N4Click();
    void N6Click();

    CustomerDb& database() { return m_db; }
    MainWindow* mainWindow() const { return m_mainWindow.get(); }
    TransferWindow* transferWindow() const { return m_transferWindow.get(); }
    SchedulerWindow* schedulerWindow() const { return m_schedulerWindow.get(); }
    // The member-service and manual windows opened so far, oldest first.
    const std::vector<std::unique_ptr<QWidget>>& serviceWindows() const { return m_serviceWindows; }

    QLineEdit* edID;
    QLineEdit* edPWD;
    QCheckBox* ckbID;
    QPushButton* Button1;
    QAction* N2;
    QAction* N3;
    QAction* N4;
    QAction* N6;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    template <typename Window, typename... Args> Window* openServiceWindow(Args&&... args);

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
