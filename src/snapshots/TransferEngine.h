#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace vantorel {

// What became of one reply from the data server.
struct TransferReply {
    enum class Outcome {
        Stored,        // the file is in the data folder under its name
        ServerError,   // "[ERRO]": the server has no such file (yet)
        UnknownHeader, // six bytes that are no known header, consumed and ignored
        Refused,       // a name that would leave the data folder; content discarded
        Failed,        // the folder, the disk or the connection failed, or the reply made no sense
    };
    Outcome outcome = Outcome::Failed;
    QString name;
    qint64 bytes = 0;
    // The name whose request this reply answers: the server answers requests in
    // the order they went out. Empty when no request waited, and for an unknown
    // header, which answers none.
    QString requested;
    // The connection ended with this reply: it came with a length no file can
    // have, stalled or was cut off, or the server fell silent on its request.
    // Whatever was asked after it went unanswered.
    bool brokeConnection = false;
    // Why a reply under a sound name was refused: "length 104857600 bytes, outside 0 to 67108864".
    QString refusal;
};

// The one connection to the data server. Requests are written at once; replies
// are parsed as their bytes arrive, on the thread that owns the engine, so that
// thread never waits on the network. Content goes to disk in pieces of at most
// 4096 bytes under a temporary name and is renamed to its own name only when
// complete. A lost connection is reported once and opened again, first after a
// second, then backing off to every 30 s; the wait starts again from a second
// only once a connection has answered a request, so that a server that drops
// every connection is not asked again every second. A server that sends
// nothing while requests wait, a reply that stalls, and a length no file can
// have all count as a lost connection: where the stream stands is unknown, so
// it starts afresh.
class TransferEngine : public QObject {
    Q_OBJECT
public:
    TransferEngine(QString host, quint16 port, QString dataFolder, QObject* parent = nullptr);
    ~TransferEngine() override;

    void start();
    void stop();
    bool isConnected() const;
    // The last attempt to open the connection failed: the server is away, as
    // opposed to a connection given up for what came on it.
    bool serverAway() const { return m_serverAway; }

    // Sends one request frame; while the first connection is being opened,
    // once it is; not at all while a request for the same name waits for its
    // answer. False when it cannot go out (no connection, or a server that has
    // stopped reading what was sent): the failure is reported through notice()
    // once until the connection is back, never thrown.
    bool request(const QString& name);

    // How long a reply's bytes may stall before the reply is given up (10 s).
    void setStallTimeout(int ms) { m_stallTimer.setInterval(ms); }
    // How long the server may send nothing while requests wait (10 s).
    void setSilenceTimeout(int ms) { m_silenceTimer.setInterval(ms); }
    // The first delay before opening a lost connection again (1 s); the delay
    // grows from it again.
    void setFirstRetryDelay(int ms) {
        m_firstRetryDelay = ms;
        m_retryDelay = ms;
    }
    // The delay doubles up to this (30 s).
    void setLongestRetryDelay(int ms) { m_longestRetryDelay = ms; }

    // Request frames written since the engine was made: what the data server was asked.
    qint64 requestsSent() const { return m_requestsSent; }

signals:
    void replyHandled(const vantorel::TransferReply& reply);
    // A message for the member.
    void notice(const QString& text);
    // The very first connection attempt failed: the program's start-up error.
    void startFailed(const QString& text);
    void connected();
    // The connection broke, was given up, or could not be opened: once, until
    // it is back. Whatever was asked for and not yet answered will not be.
    void connectionLost(const QString& reason);
    // The next attempt to connect comes after this delay.
    void retryScheduled(int delayMs);

private:
    enum class State { Header, ErrorField, NameField, Length, Content, Drain };

    void onConnected();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onStall();
    void onSilence();
    void scheduleReconnect();

    bool readField(qsizetype size);
    void handleHeader();
    void handleName();
    // A length no file can have gives the connection up.
    void handleLength();
    void readContent();
    void finishReply(TransferReply::Outcome outcome);
    void abandonFile();
    // Forgets the reply being read, its part file included.
    void dropReply();
    void dropConnection();
    // Closes the connection on our side because of what the server did (or did
    // not do), ends the reply being read (or the one owed first) with the
    // outcome, and opens a new connection.
    void giveUp(const QString& text, const QString& reason,
                TransferReply::Outcome outcome = TransferReply::Outcome::Failed, const QString& refusal = {});
    // The request the reply for this name answers, taken off the list of those waiting.
    QString takeRequested(const QString& name);
    void sendFailed(const QString& text);
    void reportLoss(const QString& reason);
    bool midReply() const { return m_state != State::Header || !m_field.isEmpty(); }

    QString m_host;
    quint16 m_port;
    QString m_folder;
    QTcpSocket m_socket;
    QTimer m_stallTimer;
    QTimer m_silenceTimer;
    QTimer m_reconnectTimer;
    int m_firstRetryDelay = 1000;
    int m_retryDelay = 1000;
    int m_longestRetryDelay = 30000;
    bool m_running = false;
    bool m_everConnected = false;
    bool m_lossReported = false;
    bool m_sendFailureShown = false;
    bool m_droppedByUs = false;
    bool m_lossSignalled = false;
    bool m_serverAway = false;
    // The first connection is being opened; what is asked for meanwhile waits.
    bool m_opening = false;
    QStringList m_waiting;
    // Requests written and not answered yet, in order, and their names.
    QStringList m_asked;
    QSet<QString> m_askedNames;
    qint64 m_requestsSent = 0;

    // The reply being read.
    State m_state = State::Header;
    QByteArray m_field;
    QString m_name;
    bool m_store = false;
    TransferReply::Outcome m_drainOutcome = TransferReply::Outcome::Failed;
    qint64 m_remaining = 0;
    qint64 m_received = 0;
    std::unique_ptr<QFile> m_file;
};

} // namespace vantorel
