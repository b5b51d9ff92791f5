/*
 * Shows the manual through Qt PDF. The widget owns a QPdfView that shows one QPdfDocument; open()
 * loads a file into that document and pageCount() reads from it.
 */
#include "help/ManualView.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

namespace vantorel {

struct ManualView::Pages {
    QPdfDocument* document = nullptr;
};

ManualView::ManualView(QWidget* parent)
    : QWidget(parent)
    , m_pages(std::make_unique<Pages>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QPdfView(this);
    view->setObjectName(QStringLiteral("pdfView"));
    view->setAccessibleName(QStringLiteral("설명서"));
    layout->addWidget(view);
    // The document's parent is this widget, so Qt deletes it; Pages only holds the pointer, which
    // is why the default destructor is enough.
    m_pages->document = new QPdfDocument(this);
    view->setDocument(m_pages->document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // Focus given to the widget goes to the view, so the keyboard scrolls the pages.
    setFocusProxy(view);
}

ManualView::~ManualView() = default;

ManualView::Opened ManualView::open(const QString& pdfFile) {
    const QPdfDocument::Error error = m_pages->document->load(pdfFile);
    if (error == QPdfDocument::Error::None)
        return Opened::Yes;
    // It is Missing when Qt reports FileNotFound or the file does not exist, and Unreadable for
    // any other load error on a file that exists.
    return error == QPdfDocument::Error::FileNotFound || !QFileInfo::exists(pdfFile) ? Opened::Missing
                                                                                     : Opened::Unreadable;
}

int ManualView::pageCount() const {
    // After a failed load the status is not Ready, and the count is then reported as 0.
    return m_pages->document->status() == QPdfDocument::Status::Ready ? m_pages->document->pageCount() : 0;
}

} // namespace vantorel
