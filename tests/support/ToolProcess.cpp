/*
 * Helpers for running the project's own programs, which sit in the test binary's folder. runTool
 * waits for a program to end and keeps its exit code and output. startListeningTool waits until a
 * long-running program prints its listening line. makeLocalCertificate prepares the certificate
 * such servers present. runTool reports a timeout or crash as exit code -1, while the other two
 * throw std::runtime_error.
 */
#include "support/ToolProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace vantorel::test {

// Tools are looked for next to the running test program, not on PATH.
QString toolPath(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QList<QByteArray> outputLines(const QByteArray& out) {
    QList<QByteArray> lines = out.split('\n');
    // Only one trailing empty item is removed: "a\nb\n" gives two lines, while "a\n\n" keeps an
    // empty second line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

ToolRun runTool(const QString& name, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(toolPath(name), arguments);
    ToolRun run;
    // This also fails when the program never started. The process is killed and waited for so that
    // it does not outlive the test, and the run returns with exit code -1 and no output.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash counts as -1, so callers can rely on exitCode alone.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

void makeLocalCertificate(const QString& certificateFile, const QString& keyFile) {
#ifdef Q_OS_WIN
    // Wine passes neither the output nor the exit code of a Linux program back:
    // the certificate the build made for the local stack serves as well.
    const QDir made(QStringLiteral(VANTOREL_STACK_TLS_DIR));
    // Old files are removed first, because QFile::copy does not overwrite an existing file.
    QFile::remove(certificateFile);
    QFile::remove(keyFile);
    if (!QFile::copy(made.filePath(QStringLiteral("localhost.crt")), certificateFile) ||
        !QFile::copy(made.filePath(QStringLiteral("localhost.key")), keyFile))
        throw std::runtime_error("no certificate in " VANTOREL_STACK_TLS_DIR);
#else
    QProcess openssl;
    // -nodes leaves the key unencrypted so the tool can load it without a passphrase; the subject
    // alternative names cover both localhost and 127.0.0.1.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                   QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certificateFile});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl could not make a certificate: " +
                                 openssl.readAllStandardError().toStdString());
#endif
}

QRegularExpressionMatch startListeningTool(QProcess& process, const QString& name,
                                           const QStringList& arguments,
                                           const QRegularExpression& listening) {
    process.start(toolPath(name), arguments);
    if (!process.waitForStarted(10000))
        throw std::runtime_error(name.toStdString() + " did not start");
    // Output is gathered across reads because the listening line may arrive split over several
    // chunks.
    QByteArray seen;
    while (process.waitForReadyRead(10000)) {
        seen += process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(seen));
        if (match.hasMatch())
            return match;
    }
    // This is reached when no output arrives within ten seconds or the process ends first; its
    // standard error goes into the message.
    throw std::runtime_error(name.toStdString() +
                             " did not listen: " + process.readAllStandardError().toStdString());
}

} // namespace vantorel::test
