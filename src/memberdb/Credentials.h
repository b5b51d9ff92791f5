#pragma once

#include <QString>

namespace vantorel {

class CustomerDb;

struct LoginVerdict {
    enum class Kind { Accepted, WrongCredentials, NotActive, Locked };
    Kind kind = Kind::WrongCredentials;
    QString status; // the stored status, for NotActive
};

// What a member whose ID is locked is told: five wrong passwords in a row lock it
// for a minute (counted by the database, through its procedures).
QString lockedIdMessage();

// Looks the member up by the ID compared byte for byte (case and trailing blanks
// count) and by the password's digest; only "Active" admits. Neither text is
// trimmed. Through the procedures, a locked ID answers Locked whatever the
// password. Throws Error when the database fails.
LoginVerdict checkCredentials(CustomerDb& db, const QString& userId, const QString& password);

} // namespace vantorel
