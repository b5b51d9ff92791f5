#include "common/MessageBoxes.h"

#include "log/Log.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace vantorel {

void MessageBoxes::show(const QString& text) {
    qCWarning(lcUi).noquote() << "message box:" << text;
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    // The text may come from the network: markup in it stays text, never a link.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MessageBoxes::standardError(const QString& text) {
    qCWarning(lcUi).noquote() << "message box:" << text;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    // The text may come from the network: markup in it stays text, never a link.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MessageBoxes::openNotice(const QString& kind, const QString& text, std::function<void()> closed) {
    qCWarning(lcUi).noquote() << "notice box" << kind << ":" << text;
    // A window of its own: a window it stood over may close first, which would
    // take the notice with it and leave its kind counted as open.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_notices.insert(kind, box);
    QObject::connect(box, &QMessageBox::finished, box, [this, kind, box, closed = std::move(closed)] {
        if (m_notices.value(kind) == box)
            m_notices.remove(kind);
        closed();
    });
    box->show();
}

void MessageBoxes::updateNotice(const QString& kind, const QString& text) {
    if (QMessageBox* box = m_notices.value(kind))
        box->setText(text);
}

QString MessageBoxes::saveFileName(const QString& suggestedName) {
    if (suggestedName.endsWith(QLatin1String(".xlsx")))
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Excel로 저장"),
                                            suggestedName, QStringLiteral("Excel (*.xlsx)"));
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("CSV로 저장"),
                                        suggestedName, QStringLiteral("CSV (*.csv)"));
}

} // namespace vantorel
