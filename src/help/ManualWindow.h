#pragma once

#include "common/ProgramFolder.h"

#include <QWidget>

#include <memory>

namespace Ui {
class ManualWindow;
}

namespace vantorel {

// Shows the user manual that lies beside the program: its pages one after
// another, as wide as the window. Without a readable manual it shows a page of
// its own that names the file it looked for.
class ManualWindow : public QWidget {
    Q_OBJECT
public:
    explicit ManualWindow(const ProgramFolder& folder, QWidget* parent = nullptr);
    ~ManualWindow() override;

private:
    void openDocument(const QString& address);

    std::unique_ptr<Ui::ManualWindow> m_ui;
    ProgramFolder m_folder;
};

} // namespace vantorel
