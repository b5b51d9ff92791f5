#pragma once

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace vantorel::cli {

// vantorel-cli archive add|list|extract: the days kept ("지난 날 보관").
int archive(QStringList args, bool json);

// The folder of the day's snapshot files in `follow`'s layout: the folder
// itself when it is one, or the day taken out of an archive of days kept into
// a scratch folder made for it. Nothing, with why, when a kept day is damaged.
std::optional<QString> dayFolder(const QString& folder, const QDate& date,
                                 std::unique_ptr<QTemporaryDir>& scratch, QString* why);

} // namespace vantorel::cli
