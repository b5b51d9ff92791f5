/*
 * Builds the engine from the configured data-server host and port and the data folder, starts it,
 * and turns its notices into messages through a NoticeGate, which decides whether each one opens a
 * new notice or updates an open one. Both the request button and requestFile send the name in the
 * field, so an empty name gets a message instead of a request.
 */
#include "snapshots/TransferWindow.h"

#include "ui_TransferWindow.h"

#include "common/Guard.h"

#include <QDebug>
#include <QPointer>

namespace vantorel {

TransferWindow::TransferWindow(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TransferWindow>())
    , m_ctx(context)
    , m_engine(context.config.dataServerHost, context.config.dataServerPort, context.folder.dataFolder())
    , m_notices([](const QString& text) { qWarning().noquote() << text; }) {
    m_ui->setupUi(this);

    Messages& messages = m_ctx.messages;
    connect(m_ui->requestButton, &QPushButton::clicked, this,
            [this, &messages] { guarded(messages, [this] { sendTypedRequest(); }); });
    // Notices are shown from the event loop, never from inside the reading of a
    // reply; a failure that repeats counts in the notice already open.
    connect(
        &m_engine, &TransferEngine::notice, this,
        [this, &messages](const QString& text) {
            const NoticeGate::Notice notice = m_notices.post(text);
            // The notice may be closed after this window is gone.
            if (notice.opens)
                messages.openNotice(notice.kind, notice.text,
                                    [window = QPointer<TransferWindow>(this), kind = notice.kind] {
                                        if (window)
                                            window->m_notices.closed(kind);
                                    });
            else
                messages.updateNotice(notice.kind, notice.text);
        },
        Qt::QueuedConnection);
    connect(
        &m_engine, &TransferEngine::startFailed, this,
        [&messages](const QString& text) { messages.standardError(text); }, Qt::QueuedConnection);

    // Started only after every handler is connected, so an early failure still reaches a handler.
    guarded(messages, [this] { m_engine.start(); });
}

TransferWindow::~TransferWindow() {
    // Clears waiting requests and aborts the socket before any member of this window is destroyed.
    m_engine.stop();
}

bool TransferWindow::requestFile(const QString& name) {
    // Filling the field first means an empty name is caught and the field shows what was asked
    // for.
    m_ui->fileNameField->setText(name);
    return sendTypedRequest();
}

bool TransferWindow::sendTypedRequest() {
    const QString name = m_ui->fileNameField->text();
    if (name.isEmpty()) {
        m_ctx.messages.show(QStringLiteral("Please enter a file name."));
        return false;
    }
    // A name already on its way returns true without a second frame; false has already been
    // reported through notice().
    return m_engine.request(name);
}

} // namespace vantorel
