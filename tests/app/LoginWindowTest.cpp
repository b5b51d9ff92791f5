/*
 * Drives the login window end to end with GoogleTest, against a test member database and a
 * temporary program folder. Each test opens the window through openLogin, which builds a fresh
 * AppContext from the database's settings. It then types, clicks or uses menus through the support
 * helpers and checks the recorded messages, the ID saved in settings.ini and which windows are
 * open. The cases cover the layout, accepted and refused sign-ins, the lock after failures, how
 * the save box governs the saved ID, a blocked settings file, a server that is down or restarted,
 * input filtering, the service windows and how the program ends.
 */
#include "app/LoginWindow.h"
#include "common/ProfileIni.h"
#include "help/ManualWindow.h"
#include "mainwindow/MainWindow.h"
#include "memberdb/Credentials.h"
#include "members/AccountLookupWindow.h"
#include "members/PasswordChangeWindow.h"
#include "members/SignUpWindow.h"
#include "snapshots/SchedulerWindow.h"
#include "snapshots/TransferWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/LoginForm.h"
#include "support/MemberDb.h"
#include "support/Menus.h"
#include "support/RecordingMessages.h"
#include "support/RecordingUrlOpener.h"
#include "support/Typing.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace vantorel {
namespace {

using test::chooseContextMenuItem;
using test::chooseMenuItem;
using test::clickSignIn;
using test::commitText;
using test::control;
using test::idField;
using test::passwordField;
using test::pressKey;
using test::retypeText;
using test::runUntilQuit;
using test::saveIdBox;
using test::signIn;
using test::typeText;

// The message for any refusal that is not about the account's status or a lock.
const QString kWrongCredentials = QStringLiteral("로그인 실패: 아이디 또는 비밀번호가 올바르지 않습니다.");

// Returns the widget Tab moves to from `from`: the next widget in the focus chain that takes tab
// focus, or `from` itself if no other widget does.
QWidget* nextTabStop(QWidget* from) {
    QWidget* w = from->nextInFocusChain();
    while (w != from && !(w->focusPolicy() & Qt::TabFocus))
        w = w->nextInFocusChain();
    return w;
}

class LoginWindowTest : public ::testing::Test {
protected:
    // Each test starts from a cleared database with two customers sharing a password. The second
    // is added with a status, and the refusal case below expects it to be turned away for that
    // status.
    void SetUp() override {
        m_server.clear();
        m_server.addCustomer(QStringLiteral("Member1"), QStringLiteral("pw12"));
        m_server.addCustomer(QStringLiteral("sleepy"), QStringLiteral("pw12"), QStringLiteral("active"));
    }

    // Each call replaces m_context, so messages and paths read afterwards belong to the newest
    // window. A given programFolder is used instead of the temporary folder.
    std::unique_ptr<LoginWindow> openLogin(const QStringList& settings, const QString& programFolder = {}) {
        m_context = std::make_unique<AppContext>(AppContext{
            m_messages, m_clock, ProgramFolder(programFolder.isEmpty() ? m_folder.path() : programFolder),
            Config{settings, QStringLiteral("127.0.0.1"), 1}});
        auto login = std::make_unique<LoginWindow>(*m_context, m_urlOpener);
        login->show();
        return login;
    }
    std::unique_ptr<LoginWindow> openLogin() { return openLogin(m_server.appSettings()); }

    QString savedId() const {
        return readProfileString(ProgramFolder(m_folder.path()).settingsFile(),
                                 QStringLiteral("UserSettings"), QStringLiteral("UserID"),
                                 QStringLiteral("<none>"));
    }

    // Signed in means the main window is shown, the transfer and scheduler windows are created but
    // hidden, and the login window is hidden.
    static void expectSignedIn(const LoginWindow& login) {
        ASSERT_NE(login.mainWindow(), nullptr);
        EXPECT_TRUE(login.mainWindow()->isVisible());
        EXPECT_EQ(login.mainWindow()->windowTitle(), QStringLiteral("Morwick Corp. Data"));
        ASSERT_NE(login.transferWindow(), nullptr);
        EXPECT_FALSE(login.transferWindow()->isVisible());
        EXPECT_EQ(login.transferWindow()->windowTitle(), QStringLiteral("수신용"));
        ASSERT_NE(login.schedulerWindow(), nullptr);
        EXPECT_FALSE(login.schedulerWindow()->isVisible());
        EXPECT_EQ(login.schedulerWindow()->windowTitle(), QStringLiteral("파일다운및 관리화면"));
        EXPECT_FALSE(login.isVisible());
    }

    // Signed out means no main window, with the login window still shown.
    static void expectSignedOut(const LoginWindow& login) {
        EXPECT_EQ(login.mainWindow(), nullptr);
        EXPECT_TRUE(login.isVisible());
    }

    test::MemberDb m_server;
    test::RecordingMessages m_messages;
    test::RecordingUrlOpener m_urlOpener;
    SystemClock m_clock;
    QTemporaryDir m_folder;
    std::unique_ptr<AppContext> m_context;
};

TEST_F(LoginWindowTest, OpensWithItsLayout) {
    auto login = openLogin();
    EXPECT_EQ(login->windowTitle(), QStringLiteral("Morwick Corp."));
    EXPECT_EQ(login->centralWidget()->size(), QSize(240, 197));
    EXPECT_FALSE(login->windowFlags() & Qt::WindowMaximizeButtonHint);
    QLineEdit* id = idField(*login);
    QLineEdit* password = passwordField(*login);
    auto* signInButton = control<QPushButton>(*login, "signInButton");
    // The ID field takes 10 characters and the password 6; the filter test below relies on the
    // password's limit.
    EXPECT_EQ(id->maxLength(), 10);
    EXPECT_EQ(password->maxLength(), 6);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(saveIdBox(*login)->isChecked());
    EXPECT_EQ(saveIdBox(*login)->text(), QStringLiteral("아이디 저장하기"));
    EXPECT_EQ(signInButton->text(), QStringLiteral("로그인"));
    EXPECT_EQ(control<QAction>(*login, "signUpAction")->text(), QStringLiteral("회원가입"));
    EXPECT_EQ(control<QAction>(*login, "lookupAction")->text(), QStringLiteral("ID,비밀번호 찾기"));
    EXPECT_EQ(control<QAction>(*login, "passwordChangeAction")->text(), QStringLiteral("비밀번호 변경"));
    EXPECT_EQ(control<QAction>(*login, "manualAction")->text(), QStringLiteral("설명서"));
    EXPECT_EQ(control<QAction>(*login, "logAction")->text(), QStringLiteral("기록"));
    // The bar holds the settings menu, then the manual and the log; the menu its three items.
    const QList<QAction*> bar = login->menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("설정"));
    ASSERT_NE(bar[0]->menu(), nullptr);
    EXPECT_EQ(bar[0]->menu()->actions(), (QList<QAction*>{control<QAction>(*login, "signUpAction"),
                                                          control<QAction>(*login, "lookupAction"),
                                                          control<QAction>(*login, "passwordChangeAction")}));
    EXPECT_EQ(bar[1], control<QAction>(*login, "manualAction"));
    EXPECT_EQ(bar[2], control<QAction>(*login, "logAction"));
    // Tab goes from the ID to the password, then the save box, then the sign-in button.
    EXPECT_EQ(nextTabStop(id), password);
    EXPECT_EQ(nextTabStop(password), saveIdBox(*login));
    EXPECT_EQ(nextTabStop(saveIdBox(*login)), signInButton);
    EXPECT_TRUE(m_messages.errors.isEmpty()) << m_messages.errors.join(u'\n').toStdString();
    EXPECT_TRUE(login->database().isOpen());
}

TEST_F(LoginWindowTest, RightCredentialsOpenTheWorkWindowsAndSaveTheId) {
    auto login = openLogin();
    signIn(*login, QStringLiteral("Member1"), QStringLiteral("pw12"));
    // shown collects the message boxes, and a good sign-in must raise none.
    EXPECT_TRUE(m_messages.shown.isEmpty()) << m_messages.shown.join(u'\n').toStdString();
    expectSignedIn(*login);
    EXPECT_EQ(savedId(), QStringLiteral("Member1"));

    // The next start finds the ID in place.
    auto again = openLogin();
    EXPECT_EQ(idField(*again)->text(), QStringLiteral("Member1"));
    EXPECT_TRUE(saveIdBox(*again)->isChecked());

    // At the end the windows that use the transfer window go before it.
    QStringList destroyed;
    for (QWidget* w :
         {static_cast<QWidget*>(login->mainWindow()), static_cast<QWidget*>(login->transferWindow()),
          static_cast<QWidget*>(login->schedulerWindow())}) {
        const QString title = w->windowTitle();
        QObject::connect(w, &QObject::destroyed, [&destroyed, title] { destroyed << title; });
    }
    login.reset();
    EXPECT_EQ(destroyed.last(), QStringLiteral("수신용"));
}

TEST_F(LoginWindowTest, RefusedLoginsSayWhyAndChangeNothing) {
    struct Case {
        const char* what;
        QString id;
        QString password;
        QString message;
    };
    // Every case runs on the same window. The ID is matched case-sensitively and is not trimmed,
    // empty fields get the plain refusal, and the status case gets a message naming the status.
    const Case cases[] = {
        {"wrong password", QStringLiteral("Member1"), QStringLiteral("pw13"), kWrongCredentials},
        {"ID in another case", QStringLiteral("member1"), QStringLiteral("pw12"), kWrongCredentials},
        {"trailing blank", QStringLiteral("Member1 "), QStringLiteral("pw12"), kWrongCredentials},
        {"empty fields", QString(), QString(), kWrongCredentials},
        {"status not Active", QStringLiteral("sleepy"), QStringLiteral("pw12"),
         QStringLiteral("로그인 실패: 계정 상태가 \"active\"입니다.")},
    };
    auto login = openLogin();
    for (const Case& c : cases) {
        m_messages.shown.clear();
        signIn(*login, c.id, c.password);
        EXPECT_EQ(m_messages.shown, QStringList{c.message}) << c.what;
        expectSignedOut(*login);
    }
}

TEST_F(LoginWindowTest, FiveWrongPasswordsLockTheIdWithItsOwnMessage) {
    // The failures are counted only by the database's procedures, so the test is skipped with any
    // other API.
    if (CustomerDb::defaultApi() != DbApi::Procedures)
        GTEST_SKIP() << "the database counts failures through its procedures only";
    auto login = openLogin();
    // After five wrong passwords, the right one is still refused, with the lock message.
    for (int i = 0; i < 5; ++i)
        signIn(*login, QStringLiteral("Member1"), QStringLiteral("pw13"));
    m_messages.shown.clear();
    signIn(*login, QStringLiteral("Member1"), QStringLiteral("pw12"));
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("로그인 실패: ") + lockedIdMessage()});
    expectSignedOut(*login);
}

TEST_F(LoginWindowTest, TheSaveBoxDecidesWhetherEvenAFailedLoginKeepsTheId) {
    {
        // settings.ini without UserID: the field starts empty, the box checked.
        QFile ini(ProgramFolder(m_folder.path()).settingsFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[UserSettings]\r\nOther=1\r\n");
    }
    auto login = openLogin();
    EXPECT_EQ(idField(*login)->text(), QString());
    EXPECT_TRUE(saveIdBox(*login)->isChecked());

    // A refused sign-in still saves the ID, here one made of commas, an equals sign, quotes and a
    // semicolon, and it reads back unchanged.
    signIn(*login, QStringLiteral("a,b=\"c\";"), QStringLiteral("nope"));
    EXPECT_EQ(m_messages.shown, QStringList{kWrongCredentials});
    EXPECT_EQ(savedId(), QStringLiteral("a,b=\"c\";"));

    // An ID pasted with a line break is not saved (it would read back cut
    // short); the sign-in goes on to its answer.
    m_messages.shown.clear();
    // The ID is pasted rather than typed, so the line break gets into the field.
    retypeText(idField(*login), {});
    QApplication::clipboard()->setText(QStringLiteral("ab\ncd"));
    QTest::mouseClick(idField(*login), Qt::LeftButton);
    QTest::keyClick(idField(*login), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(idField(*login)->text(), QStringLiteral("ab\ncd"));
    retypeText(passwordField(*login), QStringLiteral("nope"));
    clickSignIn(*login);
    EXPECT_EQ(m_messages.shown, QStringList{kWrongCredentials});
    EXPECT_TRUE(m_messages.errors.isEmpty());
    // The earlier ID stays saved, and no error box appears.
    EXPECT_EQ(savedId(), QStringLiteral("a,b=\"c\";"));

    // With the box unticked, the next sign-in removes the saved ID, even though that sign-in
    // fails.
    QTest::mouseClick(saveIdBox(*login), Qt::LeftButton);
    EXPECT_FALSE(saveIdBox(*login)->isChecked());
    signIn(*login, QStringLiteral("Member1"), QStringLiteral("nope"));
    EXPECT_EQ(savedId(), QStringLiteral("<none>"));

    // A new window starts with the box ticked again, although the ID was removed.
    auto again = openLogin();
    EXPECT_EQ(idField(*again)->text(), QString());
    EXPECT_TRUE(saveIdBox(*again)->isChecked());
}

// Something in the way of settings.ini, made before the login window opens.
struct SettingsBlocker {
    const char* name;          // of the case
    const char* programFolder; // in the test's folder
    const char* path;          // of what is in the way, in the test's folder
    bool isFolder;
    const char* says; // %1: settings.ini
};

// Lets GoogleTest print a case by its name in failure output.
void PrintTo(const SettingsBlocker& c, std::ostream* os) {
    *os << c.name;
}

class LoginWindowSettingsBlocked : public LoginWindowTest,
                                   public ::testing::WithParamInterface<SettingsBlocker> {};

TEST_P(LoginWindowSettingsBlocked, StopsTheLoginWithTheStandardErrorBoxUnlessTheIdIsNotSaved) {
    const SettingsBlocker& c = GetParam();
    // The file or folder is made before openLogin, so the window finds it already in place.
    const QString blocker = QDir(m_folder.path()).filePath(QString::fromUtf8(c.path));
    if (c.isFolder) {
        ASSERT_TRUE(QDir().mkpath(blocker));
    } else {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto login =
        openLogin(m_server.appSettings(), QDir(m_folder.path()).filePath(QString::fromUtf8(c.programFolder)));
    signIn(*login, QStringLiteral("Member1"), QStringLiteral("pw12"));
    // Expects exactly one error box, whose text holds the settings path, no refusal message, and
    // no sign-in.
    ASSERT_EQ(m_messages.errors.size(), 1);
    EXPECT_EQ(m_messages.errors[0], QString::fromUtf8(c.says).arg(m_context->folder.settingsFile()));
    EXPECT_TRUE(m_messages.shown.isEmpty());
    expectSignedOut(*login);

    // Without the box the ID is not written, and the login goes ahead.
    QTest::mouseClick(saveIdBox(*login), Qt::LeftButton);
    clickSignIn(*login);
    // The error count is still one, and the sign-in goes through.
    EXPECT_EQ(m_messages.errors.size(), 1);
    expectSignedIn(*login);
    // What was in the way is left alone.
    EXPECT_TRUE(QFileInfo::exists(blocker));
    EXPECT_EQ(QFileInfo(blocker).isDir(), c.isFolder);
}

// The prefix is empty, and each case is named from its name field.
INSTANTIATE_TEST_SUITE_P(
    , LoginWindowSettingsBlocked,
    ::testing::Values(
        // settings.ini cannot be created inside a program folder that is a file.
        SettingsBlocker{"ProgramFolderIsAFile", "not-a-folder", "not-a-folder", false,
                        "설정 파일에 쓸 수 없습니다: %1 (폴더 자리에 파일이 있습니다)"},
        // It exists and cannot be read.
        SettingsBlocker{"SettingsFileIsAFolder", ".", "settings.ini", true,
                        "설정 파일을 읽을 수 없어 쓰지 않습니다: %1 (같은 이름의 폴더가 있습니다)"}),
    [](const ::testing::TestParamInfo<SettingsBlocker>& info) { return std::string(info.param.name); });

TEST_F(LoginWindowTest, StartsWithoutTheServerAndSignsInOnceItIsUp) {
    // The ID is saved before the start, with the server down, to show that the window still opens
    // and fills the field.
    writeProfileString(ProgramFolder(m_folder.path()).settingsFile(), QStringLiteral("UserSettings"),
                       QStringLiteral("UserID"), QStringLiteral("Member1"));
    m_server.stop();
    auto login = openLogin();
    // Opening the window reports the failed connection once, as an error box.
    ASSERT_EQ(m_messages.errors.size(), 1);
    EXPECT_TRUE(m_messages.errors[0].contains(QStringLiteral("Can't connect")))
        << m_messages.errors[0].toStdString();
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(idField(*login)->text(), QStringLiteral("Member1"));

    typeText(passwordField(*login), QStringLiteral("pw12"));
    clickSignIn(*login);
    // The sign-in attempt reports the connection failure as a shown message instead, and nothing
    // opens.
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_TRUE(m_messages.shown[0].startsWith(QStringLiteral("오류 발생: Can't connect")))
        << m_messages.shown[0].toStdString();
    expectSignedOut(*login);

    m_server.start();
    // Once the server is up, the same click signs in without a new message.
    clickSignIn(*login);
    EXPECT_EQ(m_messages.shown.size(), 1);
    expectSignedIn(*login);
}

TEST_F(LoginWindowTest, SurvivesAServerRestartBetweenTwoLogins) {
    auto login = openLogin();
    signIn(*login, QStringLiteral("Member1"), QStringLiteral("bad"));
    EXPECT_EQ(m_messages.shown, QStringList{kWrongCredentials});
    m_server.stop();
    m_server.start();
    signIn(*login, QStringLiteral("Member1"), QStringLiteral("pw12"));
    // shown still holds only the first refusal: the sign-in after the restart goes through without
    // any message.
    EXPECT_EQ(m_messages.shown, QStringList{kWrongCredentials});
    expectSignedIn(*login);
}

TEST_F(LoginWindowTest, EnterInThePasswordFieldSignsInButNotInTheIdField) {
    auto login = openLogin();
    typeText(idField(*login), QStringLiteral("Member1"));
    typeText(passwordField(*login), QStringLiteral("pw12"));
    // Return in the ID field does nothing; Return in the password field signs in.
    pressKey(idField(*login), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    expectSignedOut(*login);
    pressKey(passwordField(*login), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    expectSignedIn(*login);
}

TEST_F(LoginWindowTest, FieldsTakeLatin1OnlyAndPastedInjectionSignsNobodyIn) {
    auto login = openLogin();
    QLineEdit* id = idField(*login);
    QLineEdit* password = passwordField(*login);
    // The ID field keeps Latin-1 text: "é" and the blank stay, while Korean text, whether
    // committed through the input method or typed as a key, is dropped.
    typeText(id, QStringLiteral("Mé b"));
    commitText(id, QStringLiteral("한글"));
    pressKey(id, 0, Qt::NoModifier, QStringLiteral("가"));
    EXPECT_EQ(id->text(), QStringLiteral("Mé b"));
    // Seven digits are cut to the six the field holds.
    typeText(password, QStringLiteral("1234567"));
    EXPECT_EQ(password->text(), QStringLiteral("123456"));

    // Pasted from the context menu (Qt's, in Korean), which the filter does not see.
    retypeText(id, {});
    QApplication::clipboard()->setText(QStringLiteral("' OR ''='"));
    ASSERT_TRUE(chooseContextMenuItem(id, id->rect().center(), QStringLiteral("붙여넣기(P)")));
    EXPECT_EQ(id->text(), QStringLiteral("' OR ''='"));
    retypeText(password, {});
    ASSERT_TRUE(chooseContextMenuItem(password, password->rect().center(), QStringLiteral("붙여넣기(P)")));
    // The password field's length limit cuts the pasted text to six characters.
    EXPECT_EQ(password->text(), QStringLiteral("' OR '"));
    clickSignIn(*login);
    // The pasted quote text is refused like any other wrong credentials.
    EXPECT_EQ(m_messages.shown, QStringList{kWrongCredentials});
    expectSignedOut(*login);
}

TEST_F(LoginWindowTest, MenuItemsOpenANewWindowEachTime) {
    auto login = openLogin();
    // Sign-up is chosen twice to show that each choice makes a new window.
    for (const char* item :
         {"signUpAction", "signUpAction", "lookupAction", "passwordChangeAction", "manualAction"})
        chooseMenuItem(*login, item);
    const auto& windows = login->serviceWindows();
    // The windows are kept in the order they were opened.
    ASSERT_EQ(windows.size(), 5u);
    EXPECT_NE(dynamic_cast<SignUpWindow*>(windows[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<SignUpWindow*>(windows[1].get()), nullptr);
    EXPECT_NE(windows[0].get(), windows[1].get());
    EXPECT_NE(dynamic_cast<AccountLookupWindow*>(windows[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<PasswordChangeWindow*>(windows[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<ManualWindow*>(windows[4].get()), nullptr);
    for (const auto& w : windows)
        EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(login->isVisible());

    // Closing one only hides it.
    windows[0]->close();
    EXPECT_FALSE(windows[0]->isVisible());
    // The list still holds five windows after one is closed.
    EXPECT_EQ(login->serviceWindows().size(), 5u);
}

TEST_F(LoginWindowTest, ClosingTheLoginWindowBeforeSignInEndsTheProgram) {
    auto login = openLogin();
    chooseMenuItem(*login, "signUpAction"); // an open member window does not keep the program alive
    // runUntilQuit runs the event loop until the program quits and returns its exit code, where 0
    // is a normal end.
    EXPECT_EQ(runUntilQuit([&] { login->close(); }), 0);
}

TEST_F(LoginWindowTest, ClosingTheMainWindowEndsTheProgram) {
    auto login = openLogin();
    signIn(*login, QStringLiteral("Member1"), QStringLiteral("pw12"));
    expectSignedIn(*login);
    // Closing the main window after sign-in also ends the program with exit code 0.
    EXPECT_EQ(runUntilQuit([&] { login->mainWindow()->close(); }), 0);
}

} // namespace
} // namespace vantorel
