#include "Envelope.h"

#include "snapshots/SnapshotFiles.h"

namespace vantorel::dataserver {

// Wraps a payload in the snapshot envelope the stored files use.
QByteArray encodeEnvelope(const QByteArray& payload) {
    return encodeSnapshotEnvelope(payload);
}

} // namespace vantorel::dataserver
