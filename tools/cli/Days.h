#pragma once

#include <QStringList>

namespace vantorel::cli {

// vantorel-cli days: one stock over the days kept, a line per day with the
// minute series of both counts, and the heat map the "지난 날" window paints.
int days(QStringList args, bool json);

} // namespace vantorel::cli
