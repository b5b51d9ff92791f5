#pragma once

#include <QString>

namespace vantorel {

class CustomerDb;

enum class PasswordChangeOutcome { Changed, WrongPassword, Locked };

// Replaces the password of the member with this ID (the database's ordinary,
// case-insensitive comparison) when the old password is right; WrongPassword when
// no member has that ID and password. Through the procedures a wrong old password
// counts towards the ID's lock, as a wrong sign-in does, and a locked ID answers
// Locked. Neither text is trimmed or tested. Throws Error when the database fails.
PasswordChangeOutcome replacePassword(CustomerDb& db, const QString& userId, const QString& oldPassword,
                                      const QString& newPassword);

} // namespace vantorel
