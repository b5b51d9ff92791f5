#pragma once

#include <QStringList>

namespace vantorel::cli {

// vantorel-cli calendar: each day's state at the exchange, with the member's
// corrections (a bad line of theirs named on standard error).
int calendar(QStringList args, bool json);

} // namespace vantorel::cli
