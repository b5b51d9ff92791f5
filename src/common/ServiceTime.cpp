#include "common/ServiceTime.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace vantorel {

namespace {

// Half of it, with the half second the stamp leaves open, is the most the
// reading can be off: under the 2 s at which the member is told.
constexpr qint64 kLongestRoundTripMs = 2000;
constexpr qint64 kLargestOffsetMs = 24LL * 3600 * 1000;

} // namespace

std::optional<QDateTime> parseHttpDate(const QByteArray& header) {
    // The one form a server may send (IMF-fixdate).
    static const QRegularExpression form(
        QStringLiteral("^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\\d\\d) "
                       "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\\d{4}) "
                       "(\\d\\d):(\\d\\d):(\\d\\d) GMT$"));
    if (header.size() > 64)
        return std::nullopt;
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(header.trimmed()));
    if (!m.hasMatch())
        return std::nullopt;
    static const QString months = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec");
    const QDate date(m.captured(3).toInt(), int(months.indexOf(m.captured(2))) / 3 + 1,
                     m.captured(1).toInt());
    // 60 seconds is a leap second's.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), std::min(m.captured(6).toInt(), 59));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

std::optional<qint64> serviceOffsetMs(const QByteArray& dateHeader, const QDateTime& sent,
                                      const QDateTime& received) {
    const std::optional<QDateTime> stamped = parseHttpDate(dateHeader);
    if (!stamped || !sent.isValid() || !received.isValid())
        return std::nullopt;
    const qint64 roundTripMs = sent.msecsTo(received);
    if (roundTripMs < 0 || roundTripMs > kLongestRoundTripMs)
        return std::nullopt;
    const QDateTime middle = sent.addMSecs(roundTripMs / 2);
    const qint64 offset = middle.msecsTo(stamped->addMSecs(500));
    if (offset > kLargestOffsetMs || offset < -kLargestOffsetMs)
        return std::nullopt;
    return offset;
}

} // namespace vantorel
