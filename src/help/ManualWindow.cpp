#include "help/ManualWindow.h"

#include "ui_ManualWindow.h"

#include "common/WindowStyle.h"
#include "help/ManualAddress.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfView>
#include <QUrl>

namespace vantorel {

ManualWindow::ManualWindow(const ProgramFolder& folder, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::ManualWindow>())
    , m_folder(folder)
    , m_document(new QPdfDocument(this)) {
    m_ui->setupUi(this);
    // The form's size where the screen has room for it.
    makeResizableWindow(this, size());
    m_ui->pdfView->setDocument(m_document);
    m_ui->pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_ui->pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    openDocument(manualAddress(m_folder.programFiles()));
}

ManualWindow::~ManualWindow() = default;

void ManualWindow::openDocument(const QString& address) {
    // A folder's "%", "#" or "?" is part of its name, not of the address's syntax.
    QString literal = address;
    literal.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('#'), QLatin1String("%23"))
        .replace(QLatin1Char('?'), QLatin1String("%3F"));
    const QString file = QUrl(literal).toLocalFile();
    const QPdfDocument::Error error = m_document->load(file);
    if (error == QPdfDocument::Error::None) {
        m_ui->pages->setCurrentWidget(m_ui->pdfView);
        return;
    }
    const bool missing = error == QPdfDocument::Error::FileNotFound || !QFileInfo::exists(file);
    m_ui->missingManualLabel->setText(
        (missing ? QStringLiteral("설명서 파일을 찾을 수 없습니다.")
                 : QStringLiteral("설명서 파일을 열 수 없습니다. PDF 파일이 손상되었을 수 있습니다.")) +
        (missing ? QStringLiteral("\n\n찾는 파일: ") : QStringLiteral("\n\n연 파일: ")) +
        QFileInfo(file).absoluteFilePath() +
        QStringLiteral("\n\n프로그램을 다시 설치하거나 관리자에게 문의해 주십시오."));
    m_ui->pages->setCurrentWidget(m_ui->missingManualLabel);
}

} // namespace vantorel
