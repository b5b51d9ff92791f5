#pragma once

#include <QWidget>

#include <memory>

namespace vantorel {

// The manual's pages one after another, as wide as the view: the PDF itself on
// Linux, through Qt PDF; on Windows, where Qt has no PDF view, the pictures of
// its pages that the build draws into a folder of the PDF's name beside it
// (page-1.png, page-2.png… or with leading zeros).
class ManualView : public QWidget {
    Q_OBJECT
public:
    enum class Opened { Yes, Missing, Unreadable };

    explicit ManualView(QWidget* parent = nullptr);
    ~ManualView() override;

    // Shows the manual whose PDF is `pdfFile`.
    Opened open(const QString& pdfFile);
    int pageCount() const;

private:
    struct Pages;
    std::unique_ptr<Pages> m_pages;
};

} // namespace vantorel
