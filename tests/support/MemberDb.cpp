/*
 * Drives a MariaDB test server that scripts/memberdb manages and that a conn.env file describes,
 * in the folder named by VANTOREL_TEST_MEMBERDB. The constructor reads the host, port and both
 * accounts from that file. admin() registers a named QMYSQL connection on first use and reopens it
 * when it is closed. clear, addCustomer and sql all run through that connection. stop and start
 * run the script, closing the admin connection first so that the next admin() call connects again.
 */
#include "support/MemberDb.h"

#include "common/PasswordDigest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#ifdef Q_OS_WIN
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTcpSocket>
#include <QThread>
#endif

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantorel::test {

QStringList databaseSettingLines(const QString& host, int port, const QString& user, const QString& password,
                                 const QString& database) {
    // The order here is the order of the output lines. SSL is always switched off.
    const QStringList plain{
        QStringLiteral("Server=") + host,    QStringLiteral("Database=") + database,
        QStringLiteral("User_Name=") + user, QStringLiteral("Password=") + password,
        QStringLiteral("Port=%1").arg(port), QStringLiteral("UseSSL=False"),
        QStringLiteral("SSLMode=DISABLED"),
    };
    QStringList lines;
    for (const QString& line : plain)
        lines << QString::fromLatin1(line.toUtf8().toBase64());
    return lines;
}

std::optional<DbApi> memberDbApi() {
    const QString dir = qEnvironmentVariable("VANTOREL_TEST_MEMBERDB");
    QFile env(QDir(dir).filePath(QStringLiteral("conn.env")));
    // An unset variable and an unreadable conn.env both give nullopt, the case without a server.
    if (dir.isEmpty() || !env.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The first line that reads exactly "API=statements" or "API=procedures" decides. Other lines
    // and values are skipped.
    for (const QByteArray& line : env.readAll().split('\n')) {
        if (line == "API=statements")
            return DbApi::Statements;
        if (line == "API=procedures")
            return DbApi::Procedures;
    }
    return std::nullopt;
}

MemberDb::MemberDb()
    : m_dir(qEnvironmentVariable("VANTOREL_TEST_MEMBERDB"))
    , m_connection(QStringLiteral("test-admin")) {
    QFile env(QDir(m_dir).filePath(QStringLiteral("conn.env")));
    if (m_dir.isEmpty() || !env.open(QIODevice::ReadOnly))
        throw std::runtime_error("VANTOREL_TEST_MEMBERDB does not name a running member database");
    // Each line splits at its first '=', so a value may itself hold '='. Unknown keys are ignored,
    // and a missing PORT leaves m_port at 0.
    for (const QByteArray& raw : env.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("HOST"))
            m_host = value;
        else if (key == QLatin1String("PORT"))
            m_port = value.toInt();
        else if (key == QLatin1String("APP_USER"))
            m_appUser = value;
        else if (key == QLatin1String("APP_PASSWORD"))
            m_appPassword = value;
        else if (key == QLatin1String("ADMIN_USER"))
            m_adminUser = value;
        else if (key == QLatin1String("ADMIN_PASSWORD"))
            m_adminPassword = value;
    }
}

MemberDb::~MemberDb() {
    // The connection is fetched without opening, so one that was never opened is not opened just
    // to be closed.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QStringList MemberDb::appSettings() const {
    return databaseSettingLines(m_host, m_port, m_appUser, m_appPassword);
}

QStringList MemberDb::adminSettings() const {
    return databaseSettingLines(m_host, m_port, m_adminUser, m_adminPassword);
}

QStringList MemberDb::settingsForPort(int port) const {
    return databaseSettingLines(m_host, port, m_appUser, m_appPassword);
}

QSqlDatabase MemberDb::admin() {
    // Registered only once per name; later calls reuse the stored settings.
    if (!QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connection);
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(m_adminUser);
        db.setPassword(m_adminPassword);
        db.setDatabaseName(QStringLiteral("CustomerDB"));
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Reopens after control() has closed the connection around a restart. A failed open throws
    // with the driver's error text.
    if (!db.isOpen() && !db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

void MemberDb::clear() {
    QSqlQuery q(admin());
    // The deletes stop at the first failure, which throws with that query's error.
    if (!q.exec(QStringLiteral("DELETE FROM LoginFailure")) ||
        !q.exec(QStringLiteral("DELETE FROM Customer")) || !q.exec(QStringLiteral("DELETE FROM AuthLog")))
        throw std::runtime_error(q.lastError().text().toStdString());
}

void MemberDb::addCustomer(const QString& userId, const QString& password, const QString& status) {
    QSqlQuery q(admin());
    q.prepare(
        QStringLiteral("INSERT INTO Customer (name, user_id, password, phone, status, note2, note3, note4) "
                       "VALUES ('테스트', :user_id, :password, '01012345678', :status, '', '', '')"));
    q.bindValue(QStringLiteral(":user_id"), userId);
    // The password is stored as its digest, so tests sign in with the plain password.
    q.bindValue(QStringLiteral(":password"), passwordDigest(password));
    q.bindValue(QStringLiteral(":status"), status);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

QList<QSqlRecord> MemberDb::sql(const QString& statement, const QVariantList& values) {
    QSqlQuery q(admin());
    if (!q.prepare(statement))
        throw std::runtime_error(q.lastError().text().toStdString());
    // Binding is by position: the values fill the statement's "?" placeholders in order.
    for (const QVariant& value : values)
        q.addBindValue(value);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    QList<QSqlRecord> rows;
    while (q.next())
        rows << q.record();
    return rows;
}

void MemberDb::control(const QString& command) {
    // The admin connection does not survive a restart.
    QSqlDatabase::database(m_connection, false).close();
    const QString script = QStringLiteral(VANTOREL_SOURCE_DIR "/scripts/memberdb");
#ifdef Q_OS_WIN
    // Under Wine the Linux script runs, but neither its output nor its exit
    // code comes back, and a process handle closed early would end it before
    // it has written down its server: it runs on its own, and the server's port
    // and pid file tell when it has done what it was asked.
    if (!QProcess::startDetached(script, {command, m_dir}))
        throw std::runtime_error("scripts/memberdb " + command.toStdString() + " did not start");
    // For stop, the loop waits until the port refuses connections and the pid file is gone; for
    // start, it waits until both are present. Each probe waits up to 1 s and then sleeps 200 ms,
    // and the loop throws after 60 s.
    const bool wantRunning = command == QLatin1String("start");
    const QString pidFile = QDir(m_dir).filePath(QStringLiteral("mariadb.pid"));
    const QDeadlineTimer deadline(60000);
    for (;;) {
        QTcpSocket probe;
        probe.connectToHost(m_host, quint16(m_port));
        const bool listening = probe.waitForConnected(1000);
        if (listening == wantRunning && QFileInfo::exists(pidFile) == wantRunning)
            return;
        if (deadline.hasExpired())
            throw std::runtime_error("scripts/memberdb " + command.toStdString() + " failed");
        QThread::msleep(200);
    }
#else
    QProcess process;
    // Forwarded channels put the script's output in the test log. A non-zero exit, or no end
    // within 60 s, throws.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(script, {command, m_dir});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error("scripts/memberdb " + command.toStdString() + " failed");
#endif
}

void MemberDb::stop() {
    control(QStringLiteral("stop"));
}

void MemberDb::start() {
    control(QStringLiteral("start"));
}

} // namespace vantorel::test
