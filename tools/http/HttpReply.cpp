/*
 * Builds each HTTP/1.1 reply as one byte array. httpReply joins the status line, whose reason text
 * comes from reason(), the Date, Content-Type, Content-Length and Connection headers, and the
 * body.
 */
#include "HttpReply.h"

#include <QDateTime>
#include <QLocale>

namespace vantorel {

namespace {

// Any status not listed gets the reason "Error", so 418 gives "HTTP/1.1 418 Error".
QByteArrayView reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    }
    return "Error";
}

} // namespace

QByteArray httpReply(int status, QByteArrayView contentType, const QByteArray& body) {
    // The C locale keeps the day and month names in English whatever the machine's locale is, as
    // HTTP dates need.
    const QString date = QLocale::c().toString(QDateTime::currentDateTimeUtc(),
                                               QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status).toByteArray() +
           "\r\nDate: " + date.toLatin1() + "\r\nContent-Type: " + contentType.toByteArray() +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace vantorel
