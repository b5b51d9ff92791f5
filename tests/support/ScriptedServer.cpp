/*
 * Runs a loopback TCP server for tests. Each accepted socket becomes the newest client, and every
 * incoming byte is recorded. Once a reply function is set, each complete request frame is answered
 * on the socket it came from. The free functions build reply frames from a tag, a fixed-size name
 * field, an encoded length and content.
 */
#include "support/ScriptedServer.h"

#include "snapshots/Frames.h"

#include <stdexcept>

namespace vantorel::test {

ScriptedServer::ScriptedServer(quint16 port) {
    // If listening fails, the constructor throws with Qt's error text instead of leaving a server
    // that hears nothing.
    if (!m_server.listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("cannot listen: " + m_server.errorString().toStdString());
    // When 0 was passed, serverPort gives the port the system actually chose.
    m_port = m_server.serverPort();
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            ++m_connections;
            m_client = s;
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                const QByteArray bytes = s->readAll();
                m_received += bytes;
                // The bytes are recorded before this check, so received() holds everything even
                // when no replies are scripted.
                if (!m_reply)
                    return;
                // A frame may come in pieces: what is left of one waits on its socket.
                QByteArray pending = s->property("pending").toByteArray() + bytes;
                // Each turn answers one whole request and removes it; for example one and a half
                // requests give one reply, and the half is kept on the socket for the next read.
                for (; pending.size() >= frames::kRequestSize; pending.remove(0, frames::kRequestSize))
                    s->write(m_reply(frames::nameFromField(
                        QByteArrayView(pending).sliced(frames::kHeaderSize, frames::kNameSize))));
                s->setProperty("pending", pending);
            });
        }
    });
}

void ScriptedServer::send(const QByteArray& bytes) {
    if (m_client)
        m_client->write(bytes);
}

void ScriptedServer::dropClient() {
    if (m_client)
        m_client->abort();
}

void ScriptedServer::close() {
    dropClient();
    m_server.close();
}

QByteArray nameBytes(const QByteArray& name) {
    QByteArray field = name.left(frames::kNameSize);
    // Shorter names are padded with zero bytes and longer ones are cut, so the field is always
    // kNameSize bytes long.
    field.append(frames::kNameSize - field.size(), '\0');
    return field;
}

QByteArray fileFrameWithLength(const QByteArray& nameField, qint64 length, const QByteArray& content) {
    return QByteArray("[FILE]") + nameField + frames::encodeLength(length) + content;
}

QByteArray fileFrame(const QByteArray& nameField, const QByteArray& content) {
    return fileFrameWithLength(nameField, content.size(), content);
}

QByteArray erroFrame() {
    return QByteArray("[ERRO]") + nameBytes("no such file");
}

} // namespace vantorel::test
