/*
 * Tests how the log keeps registered secrets out of its output. Lines pass through the installed
 * log handler into a LogWriter file and into the recent-line buffer that writeRecentLogLines
 * writes out, and both outputs are searched for each secret, typed and percent-encoded.
 * formatLogLine is checked to keep network text on one line, and scrubSecrets to replace a secret
 * only where it stands as its own token. Registered secrets stay until forgetSecretsForTest, so
 * every test clears them when it is done.
 */
#include "log/LogSecrets.h"
#include "log/Log.h"
#include "log/LogHandler.h"
#include "log/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// An unopenable file gives empty bytes, so a missing log fails the line-count check below instead
// of stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the handler installed for one scope; on exit it removes the handler and forgets every
// registered secret, so the next test starts with none.
struct HandlerInstalled {
    explicit HandlerInstalled(LogWriter& writer) { installLogHandler({&writer, false}); }
    ~HandlerInstalled() {
        removeLogHandler();
        forgetSecretsForTest();
    }
};

} // namespace

// A secret registered once never reaches the file or the lines kept for a
// crash report: as typed, inside a longer text, percent-encoded in a form, and
// beside a longer secret that holds it.
TEST(LogSecrets, NoRegisteredSecretReachesALine) {
    QTemporaryDir dir;
    const QString password = QStringLiteral("pass&word 12");
    const QString code = QStringLiteral("604213");
    const QString longer = QStringLiteral("x604213y");
    {
        // The writer and handler live in this inner scope: the handler goes first, then the
        // writer, all before the file is read.
        LogWriter writer(dir.path());
        HandlerInstalled installed(writer);
        // The longer secret holds the code inside it; the expected "box: *** and ***" shows it
        // replaced whole, not left as x***y.
        for (const QString& secret : {password, code, longer})
            registerSecret(secret);
        qCInfo(lcMemberDb) << "signing in with" << password;
        qCInfo(lcGateway).noquote() << QStringLiteral("text=Your verification code is ") + code;
        // Percent-encoding turns the '&' and the space into escapes, so the plain password is
        // absent and only the encoded form can be caught.
        qCInfo(lcGateway).noquote() << QStringLiteral("body: pw=") +
                                           QString::fromLatin1(QUrl::toPercentEncoding(password));
        qCWarning(lcUi).noquote() << QStringLiteral("box: ") + longer + QStringLiteral(" and ") + code;
        qCInfo(lcApp) << "a line without any";
        writer.flush();
    }
    const QByteArray file = fileBytes(QDir(dir.path()).filePath(LogWriter::fileName(QDate::currentDate())));
    const QString recentPath = dir.filePath(QStringLiteral("recent"));
    {
        QFile recentFile(recentPath);
        ASSERT_TRUE(recentFile.open(QIODevice::WriteOnly));
        // The recent lines are written to a raw file descriptor, and they are still there after
        // the handler was removed.
        writeRecentLogLines(recentFile.handle());
    }
    const QByteArray recent = fileBytes(recentPath);
    for (const QByteArray& bytes : {file, recent}) {
        // Five lines were logged, so five newlines at least; fewer would mean lines were lost, not
        // scrubbed.
        EXPECT_EQ(bytes.count('\n') >= 5, true) << bytes.toStdString();
        for (const QString& secret : {password, code, longer})
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << bytes.toStdString();
        EXPECT_FALSE(bytes.contains(QUrl::toPercentEncoding(password)));
        EXPECT_TRUE(bytes.contains("vantorel.gateway: text=Your verification code is ***\n"))
            << bytes.toStdString();
        EXPECT_TRUE(bytes.contains("vantorel.ui: box: *** and ***\n")) << bytes.toStdString();
        EXPECT_TRUE(bytes.contains(" info vantorel.app: a line without any\n"));
    }
}

// A text from the network stays one line, whatever it holds.
TEST(LogSecrets, ALineStaysOneLine) {
    // The input holds a bare LF, a CRLF and an ESC control sequence.
    const QString line =
        formatLogLine(QtWarningMsg, "vantorel.transfer", QStringLiteral("a\nb\r\nc\x1b[2Jd"));
    // Each break becomes ⏎, so CRLF gives two, and ESC becomes U+FFFD while the printable "[2J"
    // after it stays.
    EXPECT_TRUE(line.endsWith(QStringLiteral(" warning vantorel.transfer: a⏎b⏎⏎c\uFFFD[2Jd")))
        << line.toStdString();
}

// A secret is replaced where it stands as a token of its own, in every form it
// takes in a line, and never inside a longer word or number.
TEST(LogSecrets, ReplacesASecretOnlyWhereItStandsAlone) {
    struct Case {
        const char* secret;
        const char* line;
        const char* scrubbed;
    };
    // A secret inside a longer number or file name, doubled, or after a Hangul letter stays; one
    // bounded by space, '=', '&' or parentheses goes. A space may be encoded as %20 or '+', and a
    // slash as %2f or %2F; a trailing x keeps the encoded form.
    const Case cases[] = {
        {"202612", "B20261213_0911.dat stored, 2026120 bytes", "B20261213_0911.dat stored, 2026120 bytes"},
        {"202612", "code 202612 sent; code=202612&x, (202612)", "code *** sent; code=***&x, (***)"},
        {"202612", "202612", "***"},
        {"202612", "202612202612 and 가202612", "202612202612 and 가202612"},
        {"a", "a plain sentence, a: a", "*** plain sentence, ***: ***"},
        {"pass&word 12", "pw=pass%26word%2012&id=m", "pw=***&id=m"},
        {"pass&word 12", "pw=pass%26word+12&id=m", "pw=***&id=m"},
        {"p/w 1", "pw=p%2fw+1 and p%2Fw%201 and p%2fw%201", "pw=*** and *** and ***"},
        {"p/w 1", "pw=p%2fw+1x", "pw=p%2fw+1x"},
    };
    for (const Case& c : cases) {
        registerSecret(QString::fromUtf8(c.secret));
        EXPECT_EQ(scrubSecrets(QString::fromUtf8(c.line)).toStdString(), c.scrubbed)
            << c.secret << " in " << c.line;
        // Clearing after each case keeps one case's secret, such as the single letter "a", from
        // scrubbing the next case's line.
        forgetSecretsForTest();
    }
}
