/*
 * Serves snapshot files over TCP. Each connection's bytes are cut into fixed-size request frames,
 * and each frame's name goes to fileFor. answer then writes an error frame or a file frame, which
 * the configured fault may break. fileFor reads from the root folder or, in synthetic mode, builds
 * the file from SyntheticDay and caches the encoded envelope by name, with now() deciding which
 * minutes are already published. A stalled socket carries a dynamic "stalled" property that makes
 * every later read be discarded.
 */
#include "DataServer.h"

#include "Envelope.h"
#include "snapshots/Frames.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

namespace vantorel::dataserver {

namespace fr = vantorel::frames;

DataServer::DataServer(ServerOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    // m_day exists only in synthetic mode, and fileFor dereferences it only on that branch.
    if (m_options.synthetic)
        m_day = std::make_unique<SyntheticDay>(m_options.stocks, m_options.seed, m_options.shape);
    if (m_options.clockFrom)
        m_running.emplace(*m_options.clockFrom);
    connect(&m_server, &QTcpServer::newConnection, this, &DataServer::onNewConnection);
}

bool DataServer::listen(const QHostAddress& address, quint16 port) {
    return m_server.listen(address, port);
}

QDateTime DataServer::now() const {
    // Precedence is the fixed time, then the clock running from clockFrom, then the injected
    // clock, then the system clock. The lag is subtracted: with lagSeconds 5, 09:01:03 becomes
    // 09:00:58, so the 09:01 file is not served yet.
    const QDateTime clock = m_options.now     ? *m_options.now
                            : m_running       ? m_running->now()
                            : m_options.clock ? m_options.clock->now()
                                              : SystemClock().now();
    return clock.addSecs(-m_options.lagSeconds);
}

void DataServer::onNewConnection() {
    // One newConnection signal may cover several clients, so all pending ones are drained; the
    // server keeps no list, and each socket deletes itself on disconnect.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void DataServer::onReadyRead(QTcpSocket* socket) {
    // A stalled connection answers nothing more.
    if (socket->property("stalled").toBool()) {
        // Incoming requests are read and dropped, so the client receives nothing after the half
        // file.
        socket->readAll();
        return;
    }
    // Only whole frames are handled; a partial frame stays buffered until the next readyRead. The
    // state check stops the loop once a Cut fault has disconnected.
    while (socket->bytesAvailable() >= fr::kRequestSize &&
           socket->state() == QAbstractSocket::ConnectedState) {
        const QByteArray frame = socket->read(fr::kRequestSize);
        // Any frames still buffered behind a bad one are never answered.
        if (!frame.startsWith(fr::kRequestTag)) {
            socket->disconnectFromHost();
            return;
        }
        answer(socket, fr::nameFromField(QByteArrayView(frame).sliced(fr::kHeaderSize)));
        // A Stall fault set by answer also stops the frames already buffered.
        if (socket->property("stalled").toBool())
            return;
    }
}

std::optional<QByteArray> DataServer::fileFor(const QString& name) {
    // A refused name is treated as missing, so answer sends an error frame.
    if (!fr::refusalReason(name).isEmpty())
        return std::nullopt;
    if (!m_options.synthetic) {
        // Folder files are read again on every request and never cached.
        QFile file(QDir(m_options.root).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    // Names are a side letter B or S, eight date digits, an underscore, hour and minute digits,
    // and ".dat".
    static const QRegularExpression pattern(QStringLiteral("^([BS])(\\d{8})_(\\d{2})(\\d{2})\\.dat$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(match.captured(2), QStringLiteral("yyyyMMdd"));
    const QTime time(match.captured(3).toInt(), match.captured(4).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Minutes count from 09:00, so 09:15 is minute 15 and any 08:xx is negative and rejected.
    const int minute = (time.hour() - 9) * 60 + time.minute();
    if (minute < 0 || minute >= kMinutesPerDay)
        return std::nullopt;
    // A minute is published once it has begun.
    if (koreaTime(date, time) > now())
        return std::nullopt;
    if (auto it = m_cache.constFind(name); it != m_cache.constEnd())
        return *it;
    // The cache is emptied wholesale past 1000 entries; later names are re-encoded, with
    // SyntheticDay keeping its own day tables.
    if (m_cache.size() > 1000)
        m_cache.clear();
    const QByteArray file = encodeEnvelope(m_day->payload(match.captured(1).at(0), date, minute));
    m_cache.insert(name, file);
    return file;
}

void DataServer::answer(QTcpSocket* socket, const QString& name) {
    const auto file = fileFor(name);
    if (!file) {
        socket->write(fr::kErrorTag.data(), fr::kHeaderSize);
        socket->write(fr::nameField(QStringLiteral("File not found: ") + name));
        return;
    }
    // With faultFile empty the fault hits every file, otherwise only that name; error replies are
    // never faulted.
    const Fault fault =
        m_options.faultFile.isEmpty() || name == m_options.faultFile ? m_options.fault : Fault::None;
    // This extra header goes ahead of the real frame.
    if (fault == Fault::BadHeader)
        socket->write("[file]");
    socket->write(fr::kFileTag.data(), fr::kHeaderSize);
    socket->write(fr::nameField(name));
    if (fault == Fault::BadLength) {
        // 100 << 20 announces 104857600 bytes; no body follows and the connection stays open.
        socket->write(fr::encodeLength(qint64(100) << 20));
        return;
    }
    socket->write(fr::encodeLength(file->size()));
    if (fault == Fault::Cut || fault == Fault::Stall) {
        // Half the file (integer division) is sent before the cut or the stall.
        socket->write(file->left(file->size() / 2));
        if (fault == Fault::Cut) {
            socket->disconnectFromHost();
        } else {
            socket->setProperty("stalled", true);
        }
        return;
    }
    socket->write(*file);
}

} // namespace vantorel::dataserver
