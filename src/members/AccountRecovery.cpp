#include "members/AccountRecovery.h"

#include "common/Error.h"
#include "common/PasswordDigest.h"
#include "memberdb/CustomerDb.h"
#include "members/SmsGateway.h"

namespace vantorel {

namespace {

// Sends the password; true (commit) when it went out.
bool sendDecides(const SendPassword& send, const QString& password, TemporaryPasswordOutcome& outcome) {
    try {
        send(password);
    } catch (const Error& e) {
        outcome = {TemporaryPasswordOutcome::Kind::SmsFailed, e.text()};
        return false;
    }
    outcome.kind = TemporaryPasswordOutcome::Kind::Sent;
    return true;
}

} // namespace

QString findUserId(CustomerDb& db, const QString& phone, const QString& mailAddress) {
    if (db.api() == DbApi::Procedures) {
        const auto rows = db.call(QStringLiteral("vt_find_user_id"), {phone, mailAddress});
        return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("user_id")).toString();
    }
    const auto rows =
        db.exec(QStringLiteral("SELECT user_id FROM Customer "
                               "WHERE (phone = :Phone AND phone <> '') "
                               "OR (note2 = :MailAddr AND note2 <> '')"),
                {{QStringLiteral(":Phone"), phone}, {QStringLiteral(":MailAddr"), mailAddress}});
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("user_id")).toString();
}

TemporaryPasswordOutcome issueTemporaryPassword(CustomerDb& db, const QString& userId, const QString& phone,
                                                const SendPassword& send) {
    const CustomerDb::Params account{{QStringLiteral(":UserID"), userId}, {QStringLiteral(":Phone"), phone}};
    TemporaryPasswordOutcome outcome;
    // The transaction stays open while the message is sent, with the event loop
    // running: on a connection of its own, so that what other windows store
    // meanwhile is neither rolled back with it nor committed early.
    const std::unique_ptr<CustomerDb> own = db.separateConnection();
    if (own->api() == DbApi::Procedures) {
        const QString password = generateSixDigitCode();
        own->transaction([&] {
            // The procedure locks the row (failing at once when another request holds
            // it) and stores the password and the day's mark, uncommitted.
            const auto rows = own->call(QStringLiteral("vt_issue_temporary_password"),
                                        {userId, phone, passwordDigest(password)});
            const QString answer =
                rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("outcome")).toString();
            if (answer == QLatin1String("AlreadyToday")) {
                outcome.kind = TemporaryPasswordOutcome::Kind::AlreadyToday;
                return false;
            }
            if (answer != QLatin1String("Issued")) {
                outcome.kind = TemporaryPasswordOutcome::Kind::NoSuchAccount;
                return false;
            }
            return sendDecides(send, password, outcome);
        });
        return outcome;
    }
    own->transaction([&] {
        // The row stays locked until the send has decided. A second request for the
        // account meanwhile fails at once (NOWAIT) rather than hold up its window.
        const auto rows =
            own->exec(QStringLiteral("SELECT note2, note3, CURDATE() AS ServerDate FROM Customer "
                                     "WHERE user_id = :UserID AND phone = :Phone FOR UPDATE NOWAIT"),
                      account);
        if (rows.isEmpty()) {
            outcome.kind = TemporaryPasswordOutcome::Kind::NoSuchAccount;
            return false;
        }
        const QString serverDate = rows.first().value(QStringLiteral("ServerDate")).toString();
        const QString lastDay = rows.first().value(QStringLiteral("note3")).toString();
        if (serverDate == lastDay) {
            outcome.kind = TemporaryPasswordOutcome::Kind::AlreadyToday;
            return false;
        }
        const QString password = generateSixDigitCode();
        CustomerDb::Params update = account;
        update.append({QStringLiteral(":NewPassword"), passwordDigest(password)});
        own->exec(QStringLiteral("UPDATE Customer SET password = :NewPassword, note3 = CURDATE() "
                                 "WHERE user_id = :UserID AND phone = :Phone "),
                  update);
        return sendDecides(send, password, outcome);
    });
    return outcome;
}

} // namespace vantorel
