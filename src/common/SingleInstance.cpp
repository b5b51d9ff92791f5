#include "common/SingleInstance.h"

#include "common/Error.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

namespace vantorel {

namespace {

const QByteArray kShow = "show\n";
const QByteArray kShown = "shown\n";
// How long a later start waits for the holder, which may itself be starting.
constexpr int kAnswerMs = 10000;

// A name per folder, short enough for a socket path in the temporary folder.
QString serverNameFor(const QString& lockPath) {
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(lockPath).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("vantorel-") + QString::fromLatin1(digest.toHex().left(24));
}

} // namespace

SingleInstance::SingleInstance(const ProgramFolder& folder, QObject* parent)
    : QObject(parent)
    , m_lockPath(folder.lockFile())
    , m_lock(m_lockPath)
    , m_serverName(serverNameFor(m_lockPath)) {
    // Only a holder that is gone loses the claim, never one that is slow.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection())
            answer(socket);
    });
}

SingleInstance::Claim SingleInstance::claim() {
    const QDeadlineTimer deadline(kAnswerMs);
    while (!deadline.hasExpired()) {
        if (m_lock.tryLock(0)) {
            // A socket left by a crashed holder is ours to replace.
            QLocalServer::removeServer(m_serverName);
            m_server.setSocketOptions(QLocalServer::UserAccessOption);
            m_server.listen(m_serverName);
            return Claim::Held;
        }
        if (m_lock.error() != QLockFile::LockFailedError)
            throw Error(
                QStringLiteral("잠금 파일을 만들 수 없습니다: %1 (쓰기 권한이 없거나 폴더가 없습니다)")
                    .arg(m_lockPath));
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(1000)) {
            socket.write(kShow);
            while (socket.bytesAvailable() < kShown.size() &&
                   socket.waitForReadyRead(int(deadline.remainingTime())))
                ;
            if (socket.readAll() == kShown)
                return Claim::HandedOver;
        }
        // The holder may be between its claim and its listening, or just gone.
        QThread::msleep(100);
    }
    throw Error(
        QStringLiteral("프로그램이 이미 실행 중이지만 응답하지 않습니다. 실행 중인 프로그램을 닫은 뒤 다시 "
                       "시작해 주십시오. (잠금 파일: %1)")
            .arg(m_lockPath));
}

void SingleInstance::answer(QLocalSocket* socket) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // Anything but the one request is dropped with the connection.
        if (socket->bytesAvailable() < kShow.size())
            return;
        if (socket->read(kShow.size()) == kShow) {
            emit showRequested();
            socket->write(kShown);
            socket->flush();
        }
        socket->disconnectFromServer();
    });
}

} // namespace vantorel
