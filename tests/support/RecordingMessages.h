#pragma once

#include "common/Messages.h"

#include <QMap>
#include <QStringList>

#include <functional>

namespace vantorel::test {

// Returns at once and keeps what would have been shown.
class RecordingMessages final : public Messages {
public:
    void show(const QString& text) override { shown << text; }
    void standardError(const QString& text) override { errors << text; }
    // The next of the answers set beforehand; empty (cancelled) when none is left.
    QString saveFileName(const QString& suggestedName) override {
        asked << suggestedName;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }

    // Notices stay open until the test closes them as the member would.
    void openNotice(const QString& kind, const QString& text, std::function<void()> closed) override {
        opened << text;
        notices.insert(kind, text);
        m_onClose.insert(kind, std::move(closed));
    }
    void updateNotice(const QString& kind, const QString& text) override {
        if (notices.contains(kind))
            notices[kind] = text;
    }
    void closeNotice(const QString& kind) {
        notices.remove(kind);
        if (auto closed = m_onClose.take(kind))
            closed();
    }

    QStringList shown;
    QStringList opened;             // every notice opened, by its first text
    QMap<QString, QString> notices; // the open notices: kind -> their text now
    QStringList errors;
    QStringList asked;
    QStringList saveAnswers;

private:
    QMap<QString, std::function<void()>> m_onClose;
};

} // namespace vantorel::test
