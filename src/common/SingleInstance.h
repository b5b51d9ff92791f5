#pragma once

#include "common/ProgramFolder.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

namespace vantorel {

// One copy of the program for a set of folders. The first start claims the
// lock file in the config folder and listens on a local socket named after
// that folder; a later start asks the holder to show itself and leaves. A lock
// whose process is gone (a crash) is taken over; a living holder keeps it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Held,       // this copy runs
        HandedOver, // the running copy was asked to show itself and said so
    };

    explicit SingleInstance(const ProgramFolder& folder, QObject* parent = nullptr);

    // Throws Error, in the member's words, when the lock file cannot be made or
    // the running copy does not answer.
    Claim claim();

signals:
    // A later start asked this copy to bring its front window forward.
    void showRequested();

private:
    void answer(QLocalSocket* socket);

    QString m_lockPath;
    QLockFile m_lock;
    QString m_serverName;
    QLocalServer m_server;
};

} // namespace vantorel
