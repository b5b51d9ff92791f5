/*
 * Runs a local event loop until the reply finishes, the time limit fires, or take finds the body
 * or its announced Content-Length over the bound. take reads as data and headers arrive. A
 * finished reply gets one last take to drain what is left, and every other outcome aborts the
 * reply.
 */
#include "common/ReplyWait.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

namespace vantorel {

ReplyWait waitForReply(QNetworkReply& reply, int limitMs, qint64 maxBodyBytes, QByteArray& body) {
    body.clear();
    // Qt keeps no more than this of the body waiting to be read.
    reply.setReadBufferSize(maxBodyBytes + 1);
    QEventLoop loop;
    bool timedOut = false;
    bool tooLong = false;
    const auto take = [&] {
        if (tooLong)
            return;
        // Asks only for what brings body up to maxBodyBytes + 1. With a bound of 100 and 60 bytes
        // held, it reads at most 41, so a single byte past the bound marks the body too long.
        body += reply.read(maxBodyBytes + 1 - body.size());
        const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
        if (body.size() > maxBodyBytes || (announced.isValid() && announced.toLongLong() > maxBodyBytes)) {
            tooLong = true;
            loop.quit();
        }
    };
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &loop, take);
    QObject::connect(&reply, &QIODevice::readyRead, &loop, take);
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    limit.start(limitMs);
    if (!reply.isFinished())
        loop.exec();
    if (!tooLong && reply.isFinished()) {
        take();
        if (!tooLong)
            return ReplyWait::Finished;
    }
    reply.abort();
    if (tooLong) {
        body.truncate(maxBodyBytes);
        return ReplyWait::TooLong;
    }
    return timedOut ? ReplyWait::TimedOut : ReplyWait::Cancelled;
}

} // namespace vantorel
