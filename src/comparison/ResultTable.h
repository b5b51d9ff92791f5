#pragma once

#include "common/TextGrid.h"

#include <QObject>

namespace vantorel {

// The comparison's result table and a counter of its changes, shared by the
// window that builds it and the windows that follow it. A follower compares the
// counter with the one it saw last; a reset of the table is not counted.
class ResultTable : public QObject {
    Q_OBJECT
public:
    explicit ResultTable(QObject* parent = nullptr);

    TextGrid& grid() { return m_grid; }
    const TextGrid& grid() const { return m_grid; }

    // The minute the table stands for, as a snapshot stem ("20261212_0908");
    // empty when it stands for none.
    QString stem() const { return m_stem; }
    void setStem(const QString& stem) { m_stem = stem; }

    // How many times the table has been marked changed.
    qint32 count() const { return m_count; }
    void markChanged();

signals:
    void changed();

private:
    TextGrid m_grid{5, 1};
    qint32 m_count = 0;
    QString m_stem;
};

} // namespace vantorel
