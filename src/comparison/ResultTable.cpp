/*
 * Counts each marked change of the shared result table and then signals its followers.
 */
#include "comparison/ResultTable.h"

namespace vantorel {

ResultTable::ResultTable(QObject* parent)
    : QObject(parent) {}

void ResultTable::markChanged() {
    // The counter rises before the signal, so a slot that reads count() already sees the new
    // value.
    ++m_count;
    emit changed();
}

} // namespace vantorel
