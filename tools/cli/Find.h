#pragma once

#include <QStringList>

namespace vantorel::cli {

// vantorel-cli find: the stocks the code fields offer for a query, named
// from a folder's snapshot files.
int find(QStringList args, bool json);

} // namespace vantorel::cli
