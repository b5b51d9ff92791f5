/*
 * Tests checkNoticeAndOpen, which asks the site's notice_check.asp over HTTP and, only when the
 * answer is the exact word EXISTS, has the UrlOpener open the site's HTTPS notice page. Local test
 * servers play the site: one replies with a chosen status and body, one accepts the connection and
 * stays silent, and one port is closed right after it was bound. errorOf turns the Error the check
 * throws into its text, so each case compares a single string, which is empty when the check did
 * not fail. The tests also cover how both addresses are formed from the host and the ports, and
 * that an empty host sends no request.
 */
#include "help/NoticeCheck.h"
#include "common/Error.h"
#include "support/HttpReplyServer.h"
#include "support/LogLines.h"
#include "support/RecordingUrlOpener.h"
#include "support/ScriptedServer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

namespace vantorel {
namespace {

// The HTTPS port appears only in the notice page address. Nothing listens on it, because the
// recording opener only records what it was asked to open.
Config::Site siteOn(quint16 httpPort, int timeoutMs = 5000) {
    Config::Site site;
    site.host = QStringLiteral("127.0.0.1");
    site.httpPort = httpPort;
    site.httpsPort = 18444;
    site.checkTimeoutMs = timeoutMs;
    return site;
}

// The error the check throws, or an empty text when it throws none.
QString errorOf(const Config::Site& site, UrlOpener& opener) {
    try {
        checkNoticeAndOpen(site, opener);
    } catch (const Error& e) {
        return e.text();
    }
    return {};
}

// The match is byte-exact: a different case, a trailing newline or CRLF, a leading blank, or the
// word twice all leave the page closed. An answer that does not match is still no error.
TEST(NoticeCheck, OnlyTheExactWordOpensTheNoticePage) {
    struct Case {
        QByteArray body;
        bool opens;
    };
    const Case cases[] = {
        {"EXISTS", true},   {"exists", false}, {"EXISTS\n", false}, {"EXISTS\r\n", false},
        {" EXISTS", false}, {"", false},       {"NONE", false},     {"EXISTS EXISTS", false},
    };
    test::HttpReplyServer server;
    for (const Case& c : cases) {
        server.setReply(200, c.body);
        test::RecordingUrlOpener opener;
        EXPECT_EQ(errorOf(siteOn(server.port()), opener), QString()) << c.body.toStdString();
        const QList<QUrl> expected =
            c.opens ? QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1:18444/community/notice.asp"))}
                    : QList<QUrl>{};
        EXPECT_EQ(opener.opened, expected) << '"' << c.body.toStdString() << '"';
    }
    // Each case sends exactly one request, and every request is an HTTP/1.1 GET of the check path.
    ASSERT_EQ(server.requestLines().size(), qsizetype(std::size(cases)));
    for (const QByteArray& line : server.requestLines())
        EXPECT_EQ(line, "GET /community/notice_check.asp HTTP/1.1");
}

// Answers of up to 64 bytes are accepted. At 65 bytes or more the check fails with an error naming
// the check address, even when the answer begins with the word, and the 8 MiB case shows the same
// bound holds for very large answers.
TEST(NoticeCheck, AnAnswerPastASmallBoundIsAFailedCheck) {
    struct Case {
        const char* what;
        QByteArray body;
        bool fails;
    };
    const Case cases[] = {
        {"the word", "EXISTS", false},
        {"the bound", QByteArray(64, 'E'), false},
        {"one byte past it", QByteArray(65, 'E'), true},
        {"the word, then more", "EXISTS" + QByteArray(100, ' '), true},
        {"megabytes", QByteArray(8 * 1024 * 1024, 'E'), true},
    };
    test::HttpReplyServer server;
    for (const Case& c : cases) {
        server.setReply(200, c.body);
        test::RecordingUrlOpener opener;
        const QString error = errorOf(siteOn(server.port()), opener);
        EXPECT_EQ(error, c.fails ? QStringLiteral(
                                       "http://127.0.0.1:%1/community/notice_check.asp: the answer is longer "
                                       "than 64 bytes")
                                       .arg(server.port())
                                 : QString())
            << c.what;
        // Only the exact word opens the page. An answer of 64 'E' bytes passes the size bound but
        // is still not the word.
        EXPECT_EQ(opener.opened.size(), c.body == "EXISTS" ? 1 : 0) << c.what;
    }
}

// With the ports left as a new Site has them, neither address carries a port. Once set, each port
// appears after the host in its own address.
TEST(NoticeCheck, TheSitesAddressesLeaveOutTheSchemesOwnPorts) {
    Config::Site site;
    site.host = QStringLiteral("www.example.co.kr");
    EXPECT_EQ(noticeCheckUrl(site).toString(),
              QStringLiteral("http://www.example.co.kr/community/notice_check.asp"));
    EXPECT_EQ(noticePageUrl(site).toString(),
              QStringLiteral("https://www.example.co.kr/community/notice.asp"));
    site.httpPort = 18080;
    site.httpsPort = 18444;
    EXPECT_EQ(noticeCheckUrl(site).toString(),
              QStringLiteral("http://www.example.co.kr:18080/community/notice_check.asp"));
    EXPECT_EQ(noticePageUrl(site).toString(),
              QStringLiteral("https://www.example.co.kr:18444/community/notice.asp"));
}

TEST(NoticeCheck, AFailedCheckSaysWhyAndOpensNothing) {
    test::HttpReplyServer replying;
    // Takes the connection and the request, and says nothing.
    test::ScriptedServer silent;
    // Port 0 makes the system pick a free port. The server is destroyed when the block ends, so
    // later connections to that port are refused.
    quint16 down = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        down = closed.serverPort();
    }
    const auto checkUrl = [](quint16 port) {
        return QStringLiteral("http://127.0.0.1:%1/community/notice_check.asp").arg(port);
    };
    struct Case {
        const char* what;
        quint16 port;
        int status; // the answer of the replying site, with the word
        int timeoutMs;
        QString error;
    };
    const Case cases[] = {
        {"404, with the word", replying.port(), 404, 5000,
         QStringLiteral("Error transferring %1 - server replied: Not Found").arg(checkUrl(replying.port()))},
        {"500, with the word", replying.port(), 500, 5000,
         QStringLiteral("Error transferring %1 - server replied: Internal Server Error")
             .arg(checkUrl(replying.port()))},
        // A redirect without a Location to follow.
        // Qt's own texts, in Korean as the program has them.
        {"302, with the word", replying.port(), 302, 5000, QStringLiteral("알 수 없는 프로토콜을 지정함")},
        {"a site that is down", down, 0, 5000, QStringLiteral("연결이 거부됨")},
        {"a site that never answers", silent.port(), 0, 300,
         checkUrl(silent.port()) + QStringLiteral(": no answer within 0.3 s")},
    };
    test::LogLines log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        replying.setReply(c.status, "EXISTS");
        test::RecordingUrlOpener opener;
        EXPECT_EQ(errorOf(siteOn(c.port, c.timeoutMs), opener), c.error);
        EXPECT_TRUE(opener.opened.isEmpty());
        // The log names the server and the error.
        EXPECT_TRUE(
            log.waitFor(QStringLiteral(" vantorel.notice: notice check on 127.0.0.1 failed: ") + c.error))
            << log.lines().join(u'\n').toStdString();
    }
    // The silent server did receive the GET, so this timeout came from waiting for an answer, not
    // from failing to connect.
    EXPECT_TRUE(silent.received().startsWith("GET /community/notice_check.asp"))
        << silent.received().toStdString();
}

// The exit is requested 100 ms in, well before the 5000 ms limit, while the check is still waiting
// on the silent server. The check must then return with no error and open nothing.
TEST(NoticeCheck, TheProgramEndingWhileTheCheckWaitsEndsItQuietly) {
    test::ScriptedServer silent;
    QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
    test::RecordingUrlOpener opener;
    EXPECT_EQ(errorOf(siteOn(silent.port()), opener), QString());
    EXPECT_TRUE(opener.opened.isEmpty());
}

// An empty host means the build has no site. The check returns at once with no error and never
// connects.
TEST(NoticeCheck, ABuildWithoutASiteAsksNothing) {
    test::ScriptedServer server;
    Config::Site site = siteOn(server.port());
    site.host.clear();
    test::RecordingUrlOpener opener;
    EXPECT_EQ(errorOf(site, opener), QString());
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace
} // namespace vantorel
