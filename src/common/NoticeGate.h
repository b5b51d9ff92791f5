#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace vantorel {

// Keeps a failure that repeats (a reply refused twenty times a second while the
// scheduler asks again) from burying the member in boxes: one notice per kind
// of failure is open at a time and counts the repeats; the next one opens only
// after the member closed it. Every failure still goes to the log.
class NoticeGate {
public:
    // What the member is to see for one failure: the notice of its kind, new or
    // with its text replaced.
    struct Notice {
        QString kind;
        QString text;
        bool opens = false; // false: replace the text of the kind's open notice
    };

    explicit NoticeGate(std::function<void(const QString&)> log);

    // Records a failure.
    Notice post(const QString& text);

    // The member closed the kind's notice: its next failure opens a new one.
    void closed(const QString& kind);

    bool isOpen(const QString& kind) const { return m_open.contains(kind); }

    // The kind of a failure is its text before the first ": " (the details after
    // it name a file or a reason that change from one repeat to the next).
    static QString kindOf(const QString& text);

private:
    std::function<void(const QString&)> m_log;
    QHash<QString, int> m_open; // kind -> failures since its notice opened
};

} // namespace vantorel
