#pragma once

#include "common/AppContext.h"
#include "common/NoticeGate.h"
#include "snapshots/TransferEngine.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TransferWindow;
}

namespace vantorel {

// The hidden window that talks to the data server. A file is asked for by its
// name; it shows up in the data folder when its reply has been read.
class TransferWindow : public QWidget {
    Q_OBJECT
public:
    explicit TransferWindow(AppContext& context, QWidget* parent = nullptr);
    ~TransferWindow() override;

    // Asks for the file as the window's own field and button do; false when
    // the request could not go out.
    bool requestFile(const QString& name);

    TransferEngine& engine() { return m_engine; }

private:
    // The request button: the name in the field, or a message when it is empty.
    bool sendTypedRequest();

    std::unique_ptr<Ui::TransferWindow> m_ui;
    AppContext& m_ctx;
    TransferEngine m_engine;
    NoticeGate m_notices;
};

} // namespace vantorel
