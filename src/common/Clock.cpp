#include "common/Clock.h"

#include <QRegularExpression>

namespace vantorel {

const QTimeZone& koreaZone() {
    // Korea has kept UTC+9 without summer time since 1988: the fixed offset
    // stands in where the system has no zone data.
    static const QTimeZone zone = [] {
        QTimeZone seoul(QByteArrayLiteral("Asia/Seoul"));
        return seoul.isValid() ? seoul : QTimeZone(9 * 3600);
    }();
    return zone;
}

QDateTime koreaTime(const QDate& day, const QTime& time) {
    return QDateTime(day, time, koreaZone());
}

std::optional<QDateTime> timeOfDay(const QString& text, const QDate& day) {
    static const QRegularExpression form(QStringLiteral("^(\\d\\d):(\\d\\d)(?::(\\d\\d))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    return koreaTime(day, time);
}

} // namespace vantorel
