/*
 * Shows the manual as PNG page pictures from a folder beside the PDF that has the PDF's name
 * without its last suffix. open() reads every picture, ManualPageStrip draws them stacked and
 * scaled to its width, and ManualPageArea keeps the strip as wide as its viewport. The strip's
 * height comes from fitWidth, so setPages must be followed by fitStrip once the width is known.
 */
#include "help/ManualView.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vantorel {

namespace {

// A page's picture is never read past this size: the build draws A4 pages at
// about 1300 × 900 pixels.
constexpr int kLargestPageSide = 8000;
// The pixel gap below every page, including the last one, which fitWidth also counts.
constexpr int kPageGap = 8;

// The page pictures in the folder, in the order of their numbers.
QStringList pagePictures(const QString& folder) {
    // The glob also admits names such as page-a.png, so this pattern keeps only digit names; six
    // digits at most means toInt cannot overflow.
    static const QRegularExpression name(QStringLiteral("^page-(\\d{1,6})\\.png$"));
    QList<std::pair<int, QString>> numbered;
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("page-*.png")}, QDir::Files)) {
        if (const QRegularExpressionMatch match = name.match(file); match.hasMatch())
            numbered.append({match.captured(1).toInt(), dir.filePath(file)});
    }
    // Pages sort by number first, so page-2 comes before page-10. page-01 and page-1 both count as
    // number 1 and are then ordered by path.
    std::sort(numbered.begin(), numbered.end());
    QStringList files;
    for (const auto& [number, file] : std::as_const(numbered))
        files << file;
    return files;
}

} // namespace

// The pages drawn one below the other, each as wide as the strip.
class ManualPageStrip : public QWidget {
public:
    explicit ManualPageStrip(QWidget* parent)
        : QWidget(parent) {}

    void setPages(QList<QImage> pages) {
        m_pages = std::move(pages);
        fitWidth(width());
    }

    int pageCount() const { return int(m_pages.size()); }

    // The height the pages take at this width.
    void fitWidth(int width) {
        int height = 0;
        for (const QImage& page : std::as_const(m_pages))
            height += page.height() * width / std::max(page.width(), 1) + kPageGap;
        // A fixed height of at least 1 is kept even when there are no pages.
        setFixedHeight(std::max(height, 1));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // The exposed area is filled first, so the gaps between pages show the palette's Dark
        // colour.
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        int y = 0;
        for (const QImage& page : std::as_const(m_pages)) {
            const int height = page.height() * width() / std::max(page.width(), 1);
            const QRect place(0, y, width(), height);
            // Only pages that meet the exposed area are drawn, but y advances past every page with
            // the same formula fitWidth uses, so the drawing matches the strip's height.
            if (place.intersects(event->rect()))
                painter.drawImage(place, page);
            y += height + kPageGap;
        }
    }

private:
    QList<QImage> m_pages;
};

// Keeps the strip as wide as the view, however the window is sized.
class ManualPageArea : public QScrollArea {
public:
    ManualPageArea(QWidget* parent, ManualPageStrip* strip)
        : QScrollArea(parent)
        , m_strip(strip) {
        // The strip is always viewport-wide, so no horizontal bar is needed. A vertical bar that
        // is always shown keeps the viewport width the same whether or not the pages overflow it.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // setWidget reparents the strip and takes ownership of it, which is why the constructor
        // creates the strip without a parent.
        setWidget(strip);
        // A wheel's notch moves about a tenth of a page.
        verticalScrollBar()->setSingleStep(40);
    }

    void fitStrip() {
        m_strip->setFixedWidth(viewport()->width());
        m_strip->fitWidth(viewport()->width());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The base class runs first, so the viewport already has its new size when the strip is
        // fitted.
        QScrollArea::resizeEvent(event);
        fitStrip();
    }

private:
    ManualPageStrip* m_strip;
};

struct ManualView::Pages {
    ManualPageArea* area = nullptr;
    ManualPageStrip* strip = nullptr;
};

ManualView::ManualView(QWidget* parent)
    : QWidget(parent)
    , m_pages(std::make_unique<Pages>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages->strip = new ManualPageStrip(nullptr);
    m_pages->area = new ManualPageArea(this, m_pages->strip);
    m_pages->area->setObjectName(QStringLiteral("pageArea"));
    m_pages->area->setAccessibleName(QStringLiteral("설명서"));
    layout->addWidget(m_pages->area);
    setFocusProxy(m_pages->area);
}

ManualView::~ManualView() = default;

ManualView::Opened ManualView::open(const QString& pdfFile) {
    const QFileInfo pdf(pdfFile);
    // For example, /x/manual.pdf gives /x/manual, and a.b.pdf gives a.b.
    const QString folder = pdf.dir().filePath(pdf.completeBaseName());
    QList<QImage> pages;
    for (const QString& file : pagePictures(folder)) {
        QImageReader reader(file, "png");
        // The size is checked before decoding, so an oversized picture is never read. Any
        // unreadable or oversized page empties the list, so the view shows all pages or none.
        if (!reader.canRead() || reader.size().width() > kLargestPageSide ||
            reader.size().height() > kLargestPageSide) {
            pages.clear();
            break;
        }
        QImage page = reader.read();
        if (page.isNull()) {
            pages.clear();
            break;
        }
        pages.append(std::move(page));
    }
    // An empty list is set too, which clears a manual that was shown before; fitStrip then sizes
    // the strip to the current viewport.
    m_pages->strip->setPages(pages);
    m_pages->area->fitStrip();
    if (!pages.isEmpty())
        return Opened::Yes;
    // With no pictures, an existing PDF counts as Unreadable and a missing one as Missing.
    return pdf.exists() ? Opened::Unreadable : Opened::Missing;
}

int ManualView::pageCount() const {
    return m_pages->strip->pageCount();
}

} // namespace vantorel
