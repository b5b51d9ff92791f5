/*
 * Two helpers for the small TCP servers: limitIdleTime aborts a socket once nothing has been read
 * or written for a while, and findHeadEnd finds the blank line ending an HTTP head while scanning
 * each byte about once.
 */
#include "Connection.h"

#include <QTcpSocket>
#include <QTimer>

namespace vantorel {

void limitIdleTime(QTcpSocket* socket, int idleMs) {
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(idleMs);
    QObject::connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    // The timer is single-shot, so restarting it on every read or write pushes the abort back; it
    // is the socket's child and goes with it.
    const auto moved = [idle] { idle->start(); };
    QObject::connect(socket, &QIODevice::readyRead, idle, moved);
    QObject::connect(socket, &QIODevice::bytesWritten, idle, moved);
    idle->start();
}

qsizetype findHeadEnd(const QByteArray& buffer, qsizetype& scanned) {
    // The four bytes may straddle what was scanned and what is new.
    const qsizetype from = qMax<qsizetype>(0, scanned - 3);
    const qsizetype end = buffer.indexOf("\r\n\r\n", from);
    // When the blank line is not found, scanned moves to the buffer's end and the next call steps
    // back 3 bytes. For example, "...\r\n\r" of size 10 sets scanned to 10, and after "\n" arrives
    // the next call starts at 7 and finds it there.
    scanned = end < 0 ? buffer.size() : end;
    return end;
}

} // namespace vantorel
