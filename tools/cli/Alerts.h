#pragma once

#include <QStringList>

namespace vantorel::cli {

// vantorel-cli alerts: a watch list's rules run over a day of snapshot files,
// minute after minute, as the main window runs them over its results.
int alerts(QStringList args, bool json);

} // namespace vantorel::cli
