// Reply frames: bytes from the data server, delivered whole or in pieces over a
// real loopback connection. Nothing is created outside the data folder, no
// ".part" is left, exactly the complete replies with acceptable names before
// any length no file can have are stored, and each stored file holds the
// announced bytes.

#include "FuzzSupport.h"
#include "snapshots/Frames.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferEngine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace vantorel;

namespace {

// A reply the stream should store: the name from its header and the bytes its length announced.
struct Expected {
    QString name;
    QByteArray content;
};

// The replies the stream completes, read the plain way: the stored ones.
QList<Expected> completeReplies(const QByteArray& stream) {
    QList<Expected> stored;
    qsizetype at = 0;
    // Walks the stream one frame at a time and stops once less than a header is left. A header
    // that is neither tag is skipped by its size alone. An error frame skips its name field even
    // if the stream ends first; the offset then passes the end and the loop stops.
    while (stream.size() - at >= frames::kHeaderSize) {
        const QByteArray header = stream.mid(at, frames::kHeaderSize);
        at += frames::kHeaderSize;
        if (header == frames::kErrorTag) {
            at += frames::kNameSize;
        } else if (header == frames::kFileTag) {
            // A file header without its whole name and length fields stores nothing more.
            if (stream.size() - at < frames::kNameSize + frames::kLengthSize)
                break;
            const QString name = frames::nameFromField(QByteArrayView(stream).sliced(at, frames::kNameSize));
            at += frames::kNameSize;
            const qint64 length =
                frames::decodeLength(QByteArrayView(stream).sliced(at, frames::kLengthSize));
            at += frames::kLengthSize;
            // A length no file can have ends the connection.
            if (length < 0 || length > kLongestSnapshotFile)
                break;
            // A reply cut short by the disconnect is not expected to be stored.
            if (stream.size() - at < length)
                break;
            // A refused name is read past, by its full length, but not expected among the stored.
            if (frames::refusalReason(name).isEmpty())
                stored.append({name, stream.mid(at, length)});
            at += length;
        }
    }
    return stored;
}

// Runs the event loop in slices of up to 5 ms until the condition holds or 5 seconds pass; if it
// still fails then, the run aborts.
void spin(const std::function<bool()>& until) {
    QDeadlineTimer deadline(5000);
    while (!until() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    fuzz::check(until(), "the loopback exchange finished in time");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8* data, size_t size) {
    fuzz::ensureApplication();
    // One listening socket on a free loopback port serves every input of the run; each input gets
    // a fresh connection to it.
    static QTcpServer* server = [] {
        auto* s = new QTcpServer;
        fuzz::check(s->listen(QHostAddress::LocalHost, 0), "loopback server listens");
        return s;
    }();
    // 0: the whole stream at once; otherwise pieces of that many bytes.
    const int piece = fuzz::takeByte(data, size);
    const QByteArray stream = fuzz::bytes(data, size);

    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("data"));
    QList<TransferReply> replies;
    bool lost = false;
    {
        // Scoped so the engine is gone before the folders are checked.
        TransferEngine engine(QStringLiteral("127.0.0.1"), server->serverPort(), folder);
        QObject::connect(&engine, &TransferEngine::replyHandled,
                         [&](const TransferReply& reply) { replies.append(reply); });
        QObject::connect(&engine, &TransferEngine::connectionLost, [&] { lost = true; });
        bool connected = false;
        QObject::connect(&engine, &TransferEngine::connected, [&] { connected = true; });
        engine.start();
        // Both are needed: the engine's connected signal and a connection waiting on the server
        // before it is taken.
        spin([&] { return connected && server->hasPendingConnections(); });
        QTcpSocket* peer = server->nextPendingConnection();
        for (qsizetype at = 0; at < stream.size();) {
            // For a 10-byte stream and piece 4 the writes are 4, 4 and 2 bytes; piece 0 writes all
            // 10 at once.
            const qsizetype n = piece == 0 ? stream.size() : std::min<qsizetype>(piece, stream.size() - at);
            peer->write(stream.constData() + at, n);
            peer->flush();
            at += n;
            // Letting events run after each piece lets the engine read between pieces, so frames
            // can arrive split across reads.
            QCoreApplication::processEvents();
        }
        peer->disconnectFromHost();
        // Waiting for connectionLost means every reply has been handled before the checks.
        spin([&] { return lost; });
        engine.stop();
        delete peer;
    }

    const QStringList outside =
        QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    fuzz::check(outside.isEmpty() || outside == QStringList{QStringLiteral("data")},
                "nothing is created outside the data folder", outside.join(u' '));

    const QList<Expected> expected = completeReplies(stream);
    QList<Expected> stored;
    for (const TransferReply& reply : replies) {
        if (reply.outcome == TransferReply::Outcome::Stored)
            stored.append({reply.name, {}});
    }
    fuzz::check(stored.size() == expected.size(), "exactly the complete replies are stored",
                QStringLiteral("%1 of %2").arg(stored.size()).arg(expected.size()));
    // A later insert for the same name replaces the earlier, so a name stored twice must hold the
    // last reply's bytes.
    QHash<QString, QByteArray> last;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        fuzz::check(stored[i].name == expected[i].name, "replies are stored in order", stored[i].name);
        last.insert(expected[i].name, expected[i].content);
    }

    const QDir dataDir(folder);
    const QStringList files = dataDir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& file : files) {
        fuzz::check(last.contains(file), "every file in the data folder is a stored reply (no .part)", file);
        fuzz::check(fuzz::fileContents(dataDir.filePath(file)) == last.value(file),
                    "a stored file holds the announced bytes", file);
    }
    // With the check on each file above, the folder holds exactly the stored names.
    fuzz::check(files.size() == last.size(), "every stored reply is in the data folder");
    return 0;
}
