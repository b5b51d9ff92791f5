#pragma once

#include "archive/ArchiveKeeper.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ArchiveSettingsDialog;
}

namespace vantorel {

// "지난 날 보관": whether the days seen are kept, and how many.
class ArchiveSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ArchiveSettingsDialog(const KeepChoice& choice, const QString& archiveFolder, QWidget* parent = nullptr);
    ~ArchiveSettingsDialog() override;

    // As the controls stand.
    KeepChoice choice() const;

private:
    std::unique_ptr<Ui::ArchiveSettingsDialog> m_ui;
};

} // namespace vantorel
