#pragma once

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

namespace vantorel {

// How the program reaches the member database: through the stored procedures of
// db/procedures.sql (its account may only call them), or with the statements
// themselves, for a service that cannot install procedures.
enum class DbApi { Procedures, Statements };

// The one connection to the member database. Statements are parameterised with
// ":name" placeholders and their rows are read by column name. A statement run
// while the connection is closed opens it first; a connection the server dropped
// (a restart, say) is closed and opened again. A statement that meets a row another
// connection has locked gives up after two seconds. Every failure throws Error with
// the server's own text.
class CustomerDb {
public:
    using Params = QList<QPair<QString, QVariant>>;

    CustomerDb();
    ~CustomerDb();
    CustomerDb(const CustomerDb&) = delete;
    CustomerDb& operator=(const CustomerDb&) = delete;

    // Applies "CharacterSet=utf8mb4" and then each base64 "Key=Value" line:
    // Server, Database, User_Name, Password, Port, UseSSL (False), SSLMode (DISABLED).
    void configure(const QStringList& base64Settings);

    void open();
    bool isOpen() const;

    // The way the member rules talk to this database. New connections take the
    // process's default: the build's choice unless a test set another.
    DbApi api() const { return m_api; }
    static void setDefaultApi(DbApi api);
    static DbApi defaultApi();

    QList<QSqlRecord> exec(const QString& sql, const Params& params = {});
    // Runs the statement and answers how many rows it changed.
    qint64 execChanging(const QString& sql, const Params& params = {});
    // Calls a stored procedure with the arguments in order and answers the rows of
    // its first result set; every further result set is read to its end, so that
    // the next statement on the connection is not out of sync.
    QList<QSqlRecord> call(const QString& procedure, const QVariantList& arguments = {});

    // Another connection with the same settings, for work that must stay apart
    // from the statements other windows run on this one meanwhile (a window that
    // waits keeps the event loop running).
    std::unique_ptr<CustomerDb> separateConnection() const;

    // Runs the work's statements as one transaction: committed when the work
    // returns true, rolled back when it returns false or throws. A connection lost
    // inside it is not reopened behind the work's back.
    void transaction(const std::function<bool()>& work);

private:
    void applySetting(const QString& keyValue);
    // A query prepared on an open connection; a connection dropped while idle is
    // opened afresh once.
    QSqlQuery prepared(const QString& sql);
    [[noreturn]] void failed(QSqlQuery& query);

    QString m_name;
    bool m_inTransaction = false;
    DbApi m_api;
};

} // namespace vantorel
