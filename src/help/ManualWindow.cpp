/*
 * Shows the user manual in its own window. It builds the form, sizes it, and turns the manual's
 * file address back into a local path. It then shows, on the form's page stack, either the
 * ManualView or a label saying whether the file was missing or unreadable.
 */
#include "help/ManualWindow.h"

#include "ui_ManualWindow.h"

#include "common/WindowStyle.h"
#include "help/ManualAddress.h"

#include <QFileInfo>
#include <QUrl>

namespace vantorel {

ManualWindow::ManualWindow(const ProgramFolder& folder, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::ManualWindow>())
    , m_folder(folder) {
    m_ui->setupUi(this);
    // The form's size where the screen has room for it.
    makeResizableWindow(this, size());
    // The manual opens as soon as the window is built, from the program's own folder.
    openDocument(manualAddress(m_folder.programFiles()));
}

ManualWindow::~ManualWindow() = default;

void ManualWindow::openDocument(const QString& address) {
    // A folder's "%", "#" or "?" is part of its name, not of the address's syntax.
    QString literal = address;
    // "%" is escaped first. Otherwise the "%23" written for "#" would be escaped again into
    // "%2523". A folder "a#b" becomes "a%23b", and toLocalFile turns it back into "a#b".
    literal.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('#'), QLatin1String("%23"))
        .replace(QLatin1Char('?'), QLatin1String("%3F"));
    // QUrl decodes the escapes, so the path handed to the view keeps the folder's literal
    // characters.
    const QString file = QUrl(literal).toLocalFile();
    const ManualView::Opened opened = m_ui->manualView->open(file);
    if (opened == ManualView::Opened::Yes) {
        m_ui->pages->setCurrentWidget(m_ui->manualView);
        return;
    }
    // Only the wording differs between the two cases: "not found" with the path that was looked
    // for, or "cannot open" with the path that was opened. Both give the absolute path and a
    // reinstall hint.
    const bool missing = opened == ManualView::Opened::Missing;
    m_ui->missingManualLabel->setText(
        (missing ? QStringLiteral("설명서 파일을 찾을 수 없습니다.")
                 : QStringLiteral("설명서 파일을 열 수 없습니다. PDF 파일이 손상되었을 수 있습니다.")) +
        (missing ? QStringLiteral("\n\n찾는 파일: ") : QStringLiteral("\n\n연 파일: ")) +
        QFileInfo(file).absoluteFilePath() +
        QStringLiteral("\n\n프로그램을 다시 설치하거나 관리자에게 문의해 주십시오."));
    // The label replaces the view on the page stack, so an unopened manual never shows an empty
    // view.
    m_ui->pages->setCurrentWidget(m_ui->missingManualLabel);
}

} // namespace vantorel
