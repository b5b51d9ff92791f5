#include "archive/DayArchive.h"

namespace vantorel {

int keptMinuteIndex(int hhmm) {
    const int hour = hhmm / 100;
    const int minute = hhmm % 100;
    if (hhmm < 0 || minute >= 60)
        return -1;
    const int index = (hour - 9) * 60 + minute;
    return index >= 0 && index < kKeptMinutes ? index : -1;
}

int keptMinuteTime(int index) {
    return (9 + index / 60) * 100 + index % 60;
}

DayArchive::DayArchive(QString folder)
    : m_folder(std::move(folder)) {}

QString DayArchive::dataFileName(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".vday");
}

QString DayArchive::indexFileName(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".vidx");
}

// First stubs: an archive that keeps nothing yet.
QList<QDate> DayArchive::days(QStringList*) const {
    return {};
}

QList<KeptDay> DayArchive::keptDays(QStringList*) const {
    return {};
}

std::optional<StockDaySeries> DayArchive::stockSeries(const QDate&, const QString&, QString* why) const {
    if (why)
        *why = QStringLiteral("not kept");
    return std::nullopt;
}

std::optional<QList<StockDaySeries>> DayArchive::daySeries(const QDate&, QString* why) const {
    if (why)
        *why = QStringLiteral("not kept");
    return std::nullopt;
}

std::optional<DayArchive::KeptMinutes> DayArchive::keptMinutes(const QDate&, QString* why) const {
    if (why)
        *why = QStringLiteral("not kept");
    return std::nullopt;
}

bool DayArchive::readDay(const QDate&, const std::function<bool(const KeptFile&)>&, QString* why) const {
    if (why)
        *why = QStringLiteral("not kept");
    return false;
}

QStringList DayArchive::extractDay(const QDate&, const QString&, QStringList* problems) const {
    if (problems)
        *problems << QStringLiteral("not kept");
    return {};
}

} // namespace vantorel
