#include "snapshots/TransferWindow.h"

#include "ui_TransferWindow.h"

#include "common/Guard.h"

namespace vantorel {

TransferWindow::TransferWindow(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TransferWindow>())
    , m_ctx(context)
    , m_engine(context.config.dataServerHost, context.config.dataServerPort, context.folder.dataFolder()) {
    m_ui->setupUi(this);

    Messages& messages = m_ctx.messages;
    connectGuarded(m_ui->requestButton, &QPushButton::clicked, this, messages,
                   &TransferWindow::requestTypedFile);
    // Boxes are shown from the event loop, never from inside the reading of a reply.
    connect(
        &m_engine, &TransferEngine::notice, this, [&messages](const QString& text) { messages.show(text); },
        Qt::QueuedConnection);
    connect(
        &m_engine, &TransferEngine::startFailed, this,
        [&messages](const QString& text) { messages.standardError(text); }, Qt::QueuedConnection);

    guarded(messages, [this] { m_engine.start(); });
}

TransferWindow::~TransferWindow() {
    m_engine.stop();
}

bool TransferWindow::requestFile(const QString& name) {
    m_ui->fileNameField->setText(name);
    return sendTypedRequest();
}

bool TransferWindow::sendTypedRequest() {
    const QString name = m_ui->fileNameField->text();
    if (name.isEmpty()) {
        m_ctx.messages.show(QStringLiteral("Please enter a file name."));
        return false;
    }
    return m_engine.request(name);
}

} // namespace vantorel
