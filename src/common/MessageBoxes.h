#pragma once

#include "common/Messages.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>

namespace vantorel {

// Real boxes over the active window: modal, but for the notices.
class MessageBoxes final : public Messages {
public:
    void show(const QString& text) override;
    void standardError(const QString& text) override;
    QString saveFileName(const QString& suggestedName) override;
    void openNotice(const QString& kind, const QString& text, std::function<void()> closed) override;
    void updateNotice(const QString& kind, const QString& text) override;

private:
    QHash<QString, QPointer<QMessageBox>> m_notices;
};

} // namespace vantorel
