// vantorel-dataserver: a data server for development and tests, speaking the
// snapshot frames over plain TCP.
#include "DataServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

using namespace vantorel;
using namespace vantorel::dataserver;

// Reads and checks every option before the server starts. Each bad value prints one line on stderr
// and exits with 2. On success, main prints the listening line and runs the event loop.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantorel-dataserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves snapshot files by the [REQT]/[FILE]/[ERRO] frames."));
    parser.addHelpOption();
    const QCommandLineOption bind(QStringLiteral("bind"), QStringLiteral("Address to listen on (127.0.0.1)."),
                                  QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    // With port 0 the system picks a free port, and server.port() below reports the one it chose.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port (5000; 0 lets the system choose)."),
                                  QStringLiteral("P"), QStringLiteral("5000"));
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Serve the files of this folder."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption synthetic(QStringLiteral("synthetic"),
                                       QStringLiteral("Make a trading day of snapshots on request."));
    const QCommandLineOption shape(
        QStringLiteral("shape"),
        QStringLiteral("realistic: stocks come one by one, on one side or both (the default); full: every "
                       "stock on both sides from 09:00, the benchmarks' worst case."),
        QStringLiteral("SHAPE"), QStringLiteral("realistic"));
    const QCommandLineOption stocks(QStringLiteral("stocks"), QStringLiteral("Stocks per snapshot (2500)."),
                                    QStringLiteral("N"), QStringLiteral("2500"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the synthetic day (1)."),
                                  QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption now(
        QStringLiteral("now"),
        QStringLiteral("A fixed clock, YYYY-MM-DDTHH:MM:SS (the system clock otherwise)."),
        QStringLiteral("TIME"));
    const QCommandLineOption clockFrom(
        QStringLiteral("clock-from"),
        QStringLiteral("A clock that starts at this time of today and runs at real speed, HH:MM[:SS]."),
        QStringLiteral("TIME"));
    const QCommandLineOption lag(
        QStringLiteral("lag"),
        QStringLiteral("Publish each minute this many seconds late: the server's clock stands behind (0)."),
        QStringLiteral("SECONDS"), QStringLiteral("0"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral(
            "cut | stall | bad-header | bad-length (100 MiB announced, nothing sent): misbehave on "
            "every file reply, or on --fault-file's only."),
        QStringLiteral("MODE"));
    const QCommandLineOption faultFile(QStringLiteral("fault-file"),
                                       QStringLiteral("Misbehave on this file's replies only."),
                                       QStringLiteral("NAME"));
    parser.addOptions(
        {bind, port, root, synthetic, shape, stocks, seed, now, clockFrom, lag, fault, faultFile});
    // process() handles --help and unknown options itself and leaves the program in those cases.
    parser.process(app);

    // fail returns 2 so that each check can write "return fail(...)" and end main with that
    // status.
    const auto fail = [](const QString& text) {
        std::fprintf(stderr, "vantorel-dataserver: %s\n", qPrintable(text));
        return 2;
    };
    ServerOptions options;
    options.synthetic = parser.isSet(synthetic);
    options.root = parser.value(root);
    // Exactly one source must be given. With both, true == true fails; with neither, false ==
    // false fails.
    if (options.synthetic == !options.root.isEmpty())
        return fail(QStringLiteral("give exactly one of --root DIR and --synthetic"));
    // The shape is checked even without --synthetic; left unset, it is "realistic".
    if (const auto named = dayShapeNamed(parser.value(shape)))
        options.shape = *named;
    else
        return fail(QStringLiteral("--shape wants realistic or full"));
    bool ok = false;
    options.stocks = parser.value(stocks).toInt(&ok);
    // toInt sets ok to false on text that is not a number, so "abc" and "0" both end here.
    if (!ok || options.stocks < 1 || options.stocks > 900000)
        return fail(QStringLiteral("--stocks wants a number from 1 to 900000"));
    options.seed = parser.value(seed).toULongLong(&ok);
    if (!ok)
        return fail(QStringLiteral("--seed wants a number"));
    if (parser.isSet(now)) {
        const QDateTime wall = QDateTime::fromString(parser.value(now), Qt::ISODate);
        // The date and time read from the text are handed to koreaTime as they stand; invalid text
        // is refused just below.
        options.now = koreaTime(wall.date(), wall.time());
        if (!wall.isValid())
            return fail(QStringLiteral("--now wants YYYY-MM-DDTHH:MM:SS"));
    }
    if (parser.isSet(clockFrom)) {
        // The time of day is placed on today's date from the system clock, and an empty result
        // means the text did not parse.
        options.clockFrom = timeOfDay(parser.value(clockFrom), SystemClock().now().date());
        if (!options.clockFrom)
            return fail(QStringLiteral("--clock-from wants HH:MM or HH:MM:SS"));
        // This conflict is checked only after --clock-from itself has parsed.
        if (options.now)
            return fail(QStringLiteral("give at most one of --now and --clock-from"));
    }
    options.lagSeconds = parser.value(lag).toInt(&ok);
    if (!ok || options.lagSeconds < 0)
        return fail(QStringLiteral("--lag wants a number of seconds"));
    // An empty mode means no fault, and options.fault keeps its default.
    const QString mode = parser.value(fault);
    if (mode == QLatin1String("cut"))
        options.fault = Fault::Cut;
    else if (mode == QLatin1String("stall"))
        options.fault = Fault::Stall;
    else if (mode == QLatin1String("bad-header"))
        options.fault = Fault::BadHeader;
    else if (mode == QLatin1String("bad-length"))
        options.fault = Fault::BadLength;
    else if (!mode.isEmpty())
        return fail(QStringLiteral("--fault wants cut, stall, bad-header or bad-length"));
    options.faultFile = parser.value(faultFile);
    // --fault-file only narrows a fault, so it is refused on its own.
    if (!options.faultFile.isEmpty() && mode.isEmpty())
        return fail(QStringLiteral("--fault-file wants a --fault"));
    const uint portNumber = parser.value(port).toUInt(&ok);
    // toUInt refuses negative text, and the upper bound keeps the quint16 cast below from
    // wrapping.
    if (!ok || portNumber > 65535)
        return fail(QStringLiteral("--port wants a number from 0 to 65535"));
    // The string constructor takes only IP literals, so a host name such as "localhost" gives a
    // null address and is refused.
    const QHostAddress address(parser.value(bind));
    if (address.isNull())
        return fail(QStringLiteral("--bind wants an IP address"));

    DataServer server(options);
    if (!server.listen(address, quint16(portNumber)))
        return fail(server.errorString());
    // Tests and scripts read the port from this line.
    std::printf("listening on %s:%u\n", qPrintable(address.toString()), unsigned(server.port()));
    // stdout is block-buffered when it is a pipe, so without the flush a script could wait for the
    // port line.
    std::fflush(stdout);
    // Runs the event loop until the application quits and returns its exit code.
    return QCoreApplication::exec();
}
