#include "app/LoginWindow.h"

#include "ui_LoginWindow.h"

#include "common/FilteredInput.h"
#include "common/Guard.h"
#include "common/ProfileIni.h"
#include "common/WindowStyle.h"
#include "help/ManualWindow.h"
#include "help/NoticeCheck.h"
#include "mainwindow/LogWindow.h"
#include "mainwindow/MainWindow.h"
#include "memberdb/Credentials.h"
#include "members/AccountLookupWindow.h"
#include "members/DeviceKey.h"
#include "members/PasswordChangeWindow.h"
#include "members/SignUpWindow.h"
#include "snapshots/SchedulerWindow.h"
#include "snapshots/TransferWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>

namespace vantorel {

namespace {

const QString kSection = QStringLiteral("UserSettings");
const QString kUserIdKey = QStringLiteral("UserID");

} // namespace

LoginWindow::LoginWindow(AppContext& context, UrlOpener& urlOpener, QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::LoginWindow>())
    , m_ctx(context)
    , m_urlOpener(urlOpener) {
    m_ui->setupUi(this);
    installKeyFilter(m_ui->idField, allowOnlyLatin1);
    installKeyFilter(m_ui->passwordField, allowOnlyLatin1);

    // Client area 240 × 197 below the menu bar.
    makeResizableWindow(this, QSize(240, 197 + menuBar()->sizeHint().height()), Maximise::Not);

    Messages& messages = m_ctx.messages;
    connectGuarded(m_ui->signInButton, &QPushButton::clicked, this, messages, &LoginWindow::signIn);
    connectGuarded(m_ui->passwordField, &QLineEdit::returnPressed, this, messages, &LoginWindow::signIn);
    connectGuarded(m_ui->signUpAction, &QAction::triggered, this, messages, &LoginWindow::openSignUpWindow);
    connectGuarded(m_ui->lookupAction, &QAction::triggered, this, messages,
                   &LoginWindow::openAccountLookupWindow);
    connectGuarded(m_ui->passwordChangeAction, &QAction::triggered, this, messages,
                   &LoginWindow::openPasswordChangeWindow);
    connectGuarded(m_ui->manualAction, &QAction::triggered, this, messages, &LoginWindow::openManualWindow);
    // A member who cannot sign in needs the log most.
    connect(m_ui->logAction, &QAction::triggered, this, [this] { LogWindow::showFor(m_ctx.folder); });

    guarded(messages, [this] {
        // The saved ID first, so that it is in place even when the connection fails.
        loadSavedId();
        m_db.configure(m_ctx.config.databaseSettings);
        m_db.open();
    });
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::checkNotice() {
    // The member waits for the site's answer before using the window, which keeps
    // painting meanwhile.
    const QPointer<QWidget> focused = focusWidget();
    setEnabled(false);
    const auto enable = qScopeGuard([this, &focused] {
        setEnabled(true);
        if (focused)
            focused->setFocus();
    });
    checkNoticeAndOpen(m_ctx.config.site, m_urlOpener);
}

void LoginWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A restore from the taskbar is not a new showing. The check runs once the
    // window is on screen, so that it is seen while the site is asked.
    if (event->spontaneous())
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                guarded(m_ctx.messages, [this] { checkNotice(); });
        },
        Qt::QueuedConnection);
}

void LoginWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::quit();
}

void LoginWindow::bringForward() {
    QWidget* front = QApplication::activeModalWidget();
    if (!front)
        front = m_mainWindow && m_mainWindow->isVisible() ? static_cast<QWidget*>(m_mainWindow.get()) : this;
    if (front->isMinimized())
        front->showNormal();
    front->raise();
    front->activateWindow();
}

void LoginWindow::loadSavedId() {
    const QString id = readProfileString(m_ctx.folder.settingsFile(), kSection, kUserIdKey, QString());
    if (id.isEmpty())
        return;
    m_ui->idField->setText(id);
    m_ui->saveIdBox->setChecked(true);
}

void LoginWindow::saveId(const QString& userId) {
    // An ID with a line break is refused by the writer: it is not saved, and
    // the sign-in goes on.
    (void)writeProfileString(m_ctx.folder.settingsFile(), kSection, kUserIdKey, userId);
}

void LoginWindow::forgetSavedId() {
    // Forgetting the ID is no reason to keep the member from signing in: a file
    // that cannot be read or written is left as it is.
    try {
        removeProfileKey(m_ctx.folder.settingsFile(), kSection, kUserIdKey);
    } catch (const Error&) {
    }
}

void LoginWindow::signIn() {
    if (m_ui->saveIdBox->isChecked())
        saveId(m_ui->idField->text());
    else
        forgetSavedId();
    if (credentialsAccepted())
        openWorkWindows();
}

bool LoginWindow::credentialsAccepted() {
    LoginVerdict verdict;
    try {
        verdict = checkCredentials(m_db, m_ui->idField->text(), m_ui->passwordField->text());
    } catch (const Error& e) {
        m_ctx.messages.show(QStringLiteral("오류 발생: ") + e.text());
        return false;
    }
    switch (verdict.kind) {
    case LoginVerdict::Kind::WrongCredentials:
        m_ctx.messages.show(QStringLiteral("로그인 실패: 아이디 또는 비밀번호가 올바르지 않습니다."));
        return false;
    case LoginVerdict::Kind::Locked:
        m_ctx.messages.show(QStringLiteral("로그인 실패: ") + lockedIdMessage());
        return false;
    case LoginVerdict::Kind::NotActive:
        m_ctx.messages.show(QStringLiteral("로그인 실패: 계정 상태가 \"") + verdict.status +
                            QStringLiteral("\"입니다."));
        return false;
    case LoginVerdict::Kind::Accepted:
        break;
    }
    return true;
}

void LoginWindow::openWorkWindows() {
    // Signing in again while the work windows exist (the login window is shown
    // again after a sign-up) brings the member back to them.
    if (!m_mainWindow) {
        m_mainWindow = std::make_unique<MainWindow>(m_ctx);
        m_transferWindow = std::make_unique<TransferWindow>(m_ctx);
        m_mainWindow->attachTransferWindow(m_transferWindow.get());
        m_schedulerWindow = std::make_unique<SchedulerWindow>(m_ctx, *m_transferWindow);
    }
    m_mainWindow->show();
    hide();
    m_transferWindow->hide();
    m_schedulerWindow->hide();
}

template <typename Window, typename... Args> Window* LoginWindow::openServiceWindow(Args&&... args) {
    auto window = std::make_unique<Window>(std::forward<Args>(args)...);
    Window* opened = window.get();
    window->show();
    m_serviceWindows.push_back(std::move(window));
    return opened;
}

void LoginWindow::openSignUpWindow() {
    auto* signUp = openServiceWindow<SignUpWindow>(m_ctx, m_db, networkDeviceKey());
    connectGuarded(signUp, &SignUpWindow::lookupRequested, this, m_ctx.messages,
                   &LoginWindow::openAccountLookupWindow);
    connect(signUp, &SignUpWindow::signedUp, this, [this] {
        show();
        raise();
        activateWindow();
    });
}

void LoginWindow::openAccountLookupWindow() {
    openServiceWindow<AccountLookupWindow>(m_ctx, m_db);
}

void LoginWindow::openPasswordChangeWindow() {
    openServiceWindow<PasswordChangeWindow>(m_ctx, m_db);
}

void LoginWindow::openManualWindow() {
    openServiceWindow<ManualWindow>(m_ctx.folder);
}

} // namespace vantorel
