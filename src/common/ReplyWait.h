#pragma once

#include <QByteArray>

class QNetworkReply;

namespace vantorel {

enum class ReplyWait {
    Finished, // the reply has come, whatever it says; its body is read
    TimedOut, // no whole reply within the limit; the request is aborted
    TooLong,  // the body (or its announced length) passed the bound; aborted
    Cancelled // the program is ending and took the event loops with it; aborted
};

// Waits for the reply in an event loop of its own, so the window keeps
// painting, for at most limitMs over the whole request however slowly the
// bytes come. The body is read as it arrives into body, never more than
// maxBodyBytes + 1 bytes of it: a server cannot make the program hold more.
ReplyWait waitForReply(QNetworkReply& reply, int limitMs, qint64 maxBodyBytes, QByteArray& body);

} // namespace vantorel
