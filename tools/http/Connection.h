#pragma once

#include <QByteArray>

class QTcpSocket;

namespace vantorel {

// How long the stand-ins keep a connection on which nothing moves, unless told.
constexpr int kDefaultIdleLimitMs = 10000;

// Closes the connection once no byte has come or gone for idleMs: a client
// that connects and stalls (or sends a byte now and then, slower than that)
// does not hold a connection for good.
void limitIdleTime(QTcpSocket* socket, int idleMs);

// Where the blank line that ends an HTTP head begins, or -1 while it has not
// come. Only bytes not looked at before are scanned: scanned keeps how far the
// earlier calls on this buffer got, so a head that comes a byte at a time costs
// its length, not its length squared.
qsizetype findHeadEnd(const QByteArray& buffer, qsizetype& scanned);

} // namespace vantorel
