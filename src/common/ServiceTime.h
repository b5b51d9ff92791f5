#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace vantorel {

// The service's clock as its web site's answers tell it: the HTTP Date header
// ("Sun, 13 Dec 2026 05:16:11 GMT", to the second). The site answers every
// member before sign-in, needs no database right and is asked at start anyway;
// the member database's UTC_TIMESTAMP() would need a connection every hour
// and, for an account that goes through the service's procedures only, a
// statement outside them.

// The header's time, or nothing when it is not an HTTP date.
std::optional<QDateTime> parseHttpDate(const QByteArray& header);

// How far the service's clock runs ahead of the PC's, in ms, from a request the
// PC sent at sent and whose answer, stamped with the Date header, came at
// received (both by the PC's clock). The answer was stamped within the round
// trip, taken at its middle, and within the stamp's second, taken at its
// middle. Nothing when the header is missing or not a date, when the round trip
// took too long to tell the time (over 2 s) or ran backwards, or when the
// difference is over a day: the site's clock or the PC's is broken, and
// neither is to be trusted.
std::optional<qint64> serviceOffsetMs(const QByteArray& dateHeader, const QDateTime& sent,
                                      const QDateTime& received);

} // namespace vantorel
