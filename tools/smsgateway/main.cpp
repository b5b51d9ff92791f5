// vantorel-smsgateway: a stand-in for the SMS gateway's single-message endpoint,
// over real HTTPS on loopback, for the local stack and the tests.
#include "Connection.h"
#include "GatewayServer.h"
#include "common/Config.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

using namespace vantorel;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantorel-smsgateway"));
    // The build's SMS settings supply the defaults for the API key, secret and sender, so without
    // those options the server accepts requests signed with the build's own key and secret.
    const SmsConfig build = Config::fromBuild().sms;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Checks signed POST /messages/v4/send requests as the SMS gateway does and logs what it accepts."));
    parser.addHelpOption();
    const QCommandLineOption bind(QStringLiteral("bind"), QStringLiteral("Address to listen on (127.0.0.1)."),
                                  QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port (18443; 0 lets the system choose)."),
                                  QStringLiteral("P"), QStringLiteral("18443"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("PEM certificate to present."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("PEM private key of the certificate."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Append every accepted message to this file."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption apiKey(QStringLiteral("api-key"), QStringLiteral("API key (the build's)."),
                                    QStringLiteral("KEY"), build.apiKey);
    const QCommandLineOption apiSecret(QStringLiteral("api-secret"),
                                       QStringLiteral("API secret (the build's)."), QStringLiteral("SECRET"),
                                       build.apiSecret);
    const QCommandLineOption sender(QStringLiteral("sender"),
                                    QStringLiteral("Registered sender number (the build's)."),
                                    QStringLiteral("NUMBER"), build.sender);
    const QCommandLineOption idle(QStringLiteral("idle-limit-ms"),
                                  QStringLiteral("Close a connection idle for this long (10000 ms)."),
                                  QStringLiteral("MS"), QString::number(kDefaultIdleLimitMs));
    parser.addOptions({bind, port, cert, key, log, apiKey, apiSecret, sender, idle});
    // process answers --help and unknown options itself and exits.
    parser.process(app);

    const auto fail = [](const QString& text) {
        std::fprintf(stderr, "vantorel-smsgateway: %s\n", qPrintable(text));
        return 2;
    };
    // cert, key and log have no default; log names the file that accepted messages are appended
    // to.
    if (!parser.isSet(cert) || !parser.isSet(key) || !parser.isSet(log))
        return fail(QStringLiteral("--cert, --key and --log are required"));
    // ok is reused for the idle limit below. toUInt refuses negative text and the range check
    // refuses e.g. 70000, while 0 passes through to listen and lets the system pick.
    bool ok = false;
    const uint portNumber = parser.value(port).toUInt(&ok);
    if (!ok || portNumber > 65535)
        return fail(QStringLiteral("--port wants a number from 0 to 65535"));
    const int idleLimitMs = parser.value(idle).toInt(&ok);
    if (!ok || idleLimitMs <= 0)
        return fail(QStringLiteral("--idle-limit-ms wants a positive number"));
    // Only a literal IP address gives a non-null QHostAddress, so a host name is refused.
    const QHostAddress address(parser.value(bind));
    if (address.isNull())
        return fail(QStringLiteral("--bind wants an IP address"));

    // The fields follow GatewayOptions' order: key, secret, sender, log file, idle limit.
    smsgateway::GatewayServer server({parser.value(apiKey), parser.value(apiSecret), parser.value(sender),
                                      parser.value(log), idleLimitMs});
    // The certificate is set before listen, so no connection is taken without it. On failure,
    // errorText names the file and the reason.
    if (!server.useCertificate(parser.value(cert), parser.value(key)))
        return fail(server.errorText());
    // A client that connects and never finishes the TLS handshake is let go as well.
    server.setHandshakeTimeout(idleLimitMs);
    // errorString gives QTcpServer's reason, such as the address already being in use.
    if (!server.listen(address, quint16(portNumber)))
        return fail(server.errorString());
    // Tests and scripts read the port from this line.
    std::printf("listening on %s:%u\n", qPrintable(address.toString()), unsigned(server.serverPort()));
    // Flushing puts the line out at once even when stdout is a pipe, before exec blocks.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
