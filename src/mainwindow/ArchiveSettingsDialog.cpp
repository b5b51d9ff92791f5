/*
 * Shows the day-keeping choice in a dialog and reads it back. The constructor copies a KeepChoice
 * and the archive folder into the controls, and choice() reads them once the dialog is accepted.
 */
#include "mainwindow/ArchiveSettingsDialog.h"

#include "ui_ArchiveSettingsDialog.h"

#include <QDir>

namespace vantorel {

ArchiveSettingsDialog::ArchiveSettingsDialog(const KeepChoice& choice, const QString& archiveFolder,
                                             QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ArchiveSettingsDialog>()) {
    m_ui->setupUi(this);
    m_ui->keepBox->setChecked(choice.keep);
    // The range is set before the value, which is then checked against 1 to KeepChoice::kMostDays.
    m_ui->keepDaysField->setRange(1, KeepChoice::kMostDays);
    m_ui->keepDaysField->setValue(choice.days);
    m_ui->keepDaysField->setEnabled(choice.keep);
    m_ui->archiveFolderLabel->setText(QStringLiteral("보관 폴더: ") +
                                      QDir::toNativeSeparators(archiveFolder));
    connect(m_ui->keepBox, &QCheckBox::toggled, m_ui->keepDaysField, &QWidget::setEnabled);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

ArchiveSettingsDialog::~ArchiveSettingsDialog() = default;

KeepChoice ArchiveSettingsDialog::choice() const {
    // The day count is returned even when keeping is off.
    return {m_ui->keepBox->isChecked(), m_ui->keepDaysField->value()};
}

} // namespace vantorel
