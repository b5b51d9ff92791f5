/*
 * Tests that a LoginWindow runs the notice check each time it is shown. When the site says so, the
 * notice page opens through the UrlOpener; when the check fails, the failure goes to the program's
 * error messages; afterwards the member gets the window back. showLogin builds a Config whose
 * database sits on a closed port and whose site points at a local test server, puts it into an
 * AppContext with the recording messages and opener, and shows the window with focus on the
 * password field. The tests then wait on the event loop until the opener or the messages change.
 */
#include "app/LoginWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/HttpReplyServer.h"
#include "support/MemberDb.h"
#include "support/RecordingMessages.h"
#include "support/RecordingUrlOpener.h"
#include "support/ScriptedServer.h"
#include "support/Typing.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace vantorel {
namespace {

using test::control;
using test::typeText;
using test::waitUntil;

// The probe is destroyed when it goes out of scope, so nothing listens on the port it returns.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The login window asking a site on the given port each time it is shown.
class NoticeOnShow : public ::testing::Test {
protected:
    std::unique_ptr<LoginWindow> showLogin(quint16 sitePort, int timeoutMs = 5000) {
        Config config{test::databaseSettingLines(QStringLiteral("127.0.0.1"), closedPort(),
                                                 QStringLiteral("nobody"), QStringLiteral("none")),
                      QStringLiteral("127.0.0.1"), 1};
        config.site.host = QStringLiteral("127.0.0.1");
        config.site.httpPort = sitePort;
        config.site.httpsPort = 18444;
        config.site.checkTimeoutMs = timeoutMs;
        // m_context is declared after the members it is built from, so it is destroyed before
        // them.
        m_context = std::make_unique<AppContext>(
            AppContext{m_messages, m_clock, ProgramFolder(m_folder.path()), std::move(config)});
        auto login = std::make_unique<LoginWindow>(*m_context, m_opener);
        // There is no member database here; only the notice check's reports count.
        m_messages.errors.clear();
        // Focus is set before show so that expectUsable can confirm the check gave focus back to
        // this field.
        control<QLineEdit>(*login, "passwordField")->setFocus();
        login->show();
        return login;
    }

    // The window takes typing again and kept the member's place.
    static void expectUsable(LoginWindow& login) {
        EXPECT_TRUE(login.isEnabled());
        EXPECT_EQ(login.focusWidget(), control<QLineEdit>(login, "passwordField"));
        auto* id = control<QLineEdit>(login, "idField");
        id->clear();
        typeText(id, QStringLiteral("Member1"));
        EXPECT_EQ(id->text(), QStringLiteral("Member1"));
    }

    test::RecordingMessages m_messages;
    test::RecordingUrlOpener m_opener;
    SystemClock m_clock;
    QTemporaryDir m_folder;
    std::unique_ptr<AppContext> m_context;
};

TEST_F(NoticeOnShow, APendingNoticeOpensInTheBrowserEachTimeTheWindowIsShown) {
    test::HttpReplyServer site;
    site.setReply(200, "EXISTS");
    auto login = showLogin(site.port());
    const QUrl page(QStringLiteral("https://127.0.0.1:18444/community/notice.asp"));
    ASSERT_TRUE(waitUntil([&] { return m_opener.opened.size() == 1; }));
    EXPECT_EQ(m_opener.opened[0], page);

    login->hide();
    // Hiding and showing the window again starts a second check, which gives a second request and
    // a second opening of the page.
    login->show();
    ASSERT_TRUE(waitUntil([&] { return m_opener.opened.size() == 2; }));
    EXPECT_EQ(m_opener.opened[1], page);
    EXPECT_EQ(site.requestLines().size(), 2);
    EXPECT_TRUE(m_messages.errors.isEmpty()) << m_messages.errors.join(u'\n').toStdString();
    expectUsable(*login);

    // Without a notice the window just opens.
    site.setReply(200, "NONE");
    login->hide();
    login->show();
    // The test waits for the third request, then spins 50 ms so that the answer is handled. A page
    // opened by mistake would show up in the count below.
    ASSERT_TRUE(waitUntil([&] { return site.requestLines().size() == 3; }));
    test::spin(50);
    EXPECT_EQ(m_opener.opened.size(), 2);
    EXPECT_TRUE(m_messages.errors.isEmpty());
}

TEST_F(NoticeOnShow, ASiteThatIsDownGivesTheStandardErrorBoxAndTheWindowStaysUsable) {
    auto login = showLogin(closedPort());
    ASSERT_TRUE(waitUntil([&] { return !m_messages.errors.isEmpty(); }));
    EXPECT_EQ(m_messages.errors, QStringList{QStringLiteral("연결이 거부됨")});
    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_TRUE(m_opener.opened.isEmpty());
    EXPECT_TRUE(login->isVisible());
    expectUsable(*login);
}

// With a 600 ms limit, the error is expected to read "no answer within 0.6 s".
TEST_F(NoticeOnShow, ASilentSiteHoldsTheWindowOnlyUntilTheLimit) {
    test::ScriptedServer silent;
    // While the check waits, events still run: the window paints but takes no typing.
    bool ranDuringTheWait = false;
    bool enabledDuringTheWait = true;
    QString typedDuringTheWait;
    std::unique_ptr<LoginWindow> login;
    // Looks once the check is under way, however long the window took to build
    // (a sanitizer build is slow).
    QTimer probe;
    probe.setInterval(10);
    // The timer polls every 10 ms until the window exists and the silent server holds one
    // connection, which means the check is waiting. It then records whether any error has appeared
    // yet, whether the window is enabled, and what typing reaches the id field.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!login || silent.connections() != 1)
            return;
        probe.stop();
        ranDuringTheWait = m_messages.errors.isEmpty();
        enabledDuringTheWait = login->isEnabled();
        auto* id = control<QLineEdit>(*login, "idField");
        typeText(id, QStringLiteral("x"));
        typedDuringTheWait = id->text();
    });
    probe.start();
    login = showLogin(silent.port(), 600);
    ASSERT_TRUE(waitUntil([&] { return !m_messages.errors.isEmpty(); }));
    EXPECT_TRUE(ranDuringTheWait);
    // While the check waits, the window is disabled, so the typed "x" never reaches the field.
    EXPECT_FALSE(enabledDuringTheWait);
    EXPECT_EQ(typedDuringTheWait, QString());
    EXPECT_EQ(
        m_messages.errors,
        QStringList{QStringLiteral("http://127.0.0.1:%1/community/notice_check.asp: no answer within 0.6 s")
                        .arg(silent.port())});
    EXPECT_TRUE(m_opener.opened.isEmpty());
    expectUsable(*login);
}

TEST_F(NoticeOnShow, ClosingTheWindowWhileTheCheckWaitsEndsTheProgramWithoutAnErrorBox) {
    test::ScriptedServer silent;
    std::unique_ptr<LoginWindow> login;
    // runUntilQuit runs the event loop until the program quits and returns its exit code. Closing
    // the window while the check waits must end the program with code 0 and show no error box.
    const int exitCode = test::runUntilQuit([&] {
        login = showLogin(silent.port());
        QTimer::singleShot(100, [&] { login->close(); });
    });
    EXPECT_EQ(exitCode, 0);
    // Exactly one connection confirms that the check was already waiting when the window closed.
    EXPECT_EQ(silent.connections(), 1);
    EXPECT_TRUE(m_messages.errors.isEmpty()) << m_messages.errors.join(u'\n').toStdString();
    EXPECT_TRUE(m_opener.opened.isEmpty());
}

} // namespace
} // namespace vantorel
