#pragma once

#include <QDateTime>
#include <QString>

namespace vantorel {

class CustomerDb;

// One "@", not first; the last "." at least two places after it and not last.
bool isValidMailAddress(const QString& address);

// The address a sign-up form gives: the field as typed when no domain is chosen,
// otherwise the field, "@" and the domain.
QString formMailAddress(const QString& field, const QString& domain);

bool isUserIdTaken(CustomerDb& db, const QString& userId);
bool isPhoneRegistered(CustomerDb& db, const QString& phone);

// One code request per device every five minutes, in one statement that decides
// and records: true, with the request recorded at now (the PC's local time), when
// the device has no recorded request or the last one is at least five whole
// minutes away from now in either direction (a clock set back must not lock the
// device out); false, recording nothing, otherwise. Two windows asking at once
// cannot both be granted.
bool claimCodeRequest(CustomerDb& db, const QDateTime& now, const QString& phone, const QString& deviceKey);

struct NewMember {
    QString name;
    QString userId;
    QString password;
    QString phone;
    QString mailAddress;
};

// Inserts the member as "Active", the password as its digest; all values as typed.
// Throws Error with the server's text (a duplicate ID, say).
void insertCustomer(CustomerDb& db, const NewMember& member);

} // namespace vantorel
