/*
 * Tests a window that, given a program folder, shows the PDF manual kept there in a page view or,
 * when the file is missing or cannot be read, shows a label naming that file instead. Each test
 * makes a program folder under a temporary directory, writes a small PDF with one PNG picture per
 * page into a folder named after it, and then opens one or more windows on that folder. The view
 * and the label are looked up by object name through test::control, so those names must stay as
 * the window sets them. The tests cover the window's size, the view filling the window, the three
 * kinds of unreadable file, address characters in the folder's name, and two windows open at once.
 */
#include "help/ManualWindow.h"
#include "help/ManualAddress.h"
#include "help/ManualView.h"

#include "support/Controls.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace vantorel {
namespace {

// A program folder whose path holds a space and Hangul, as a member's might.
class ManualWindowTest : public ::testing::Test {
protected:
    // mkpath creates every missing level of the nested folder. SetUp stops the test if it fails,
    // because writeManual would then have nowhere to write.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(m_program)); }

    QString manualPath() const { return QDir(m_program).filePath(kManualFileName); }

    // The PDF, and the pictures of its pages the build draws beside it for the
    // view that shows pictures.
    void writeManual(int pages) {
        QPdfWriter writer(manualPath());
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        // chopped(4) drops the last four characters of the path, which for a name ending in ".pdf"
        // is the extension, so the pictures go into a sibling folder with the same stem.
        const QString pictures = manualPath().chopped(4);
        ASSERT_TRUE(QDir().mkpath(pictures));
        for (int p = 0; p < pages; ++p) {
            // A QPdfWriter already starts on its first page, so a new page is begun only before
            // the second and later pages. Calling newPage for p == 0 would produce pages + 1 pages
            // with a blank first page.
            if (p > 0)
                writer.newPage();
            painter.drawText(200, 200, QStringLiteral("page %1").arg(p + 1));
            // 210 by 297 pixels keeps the proportions of A4. The pictures are named page-1.png
            // upward, matching the 1-based page numbers.
            QImage picture(210, 297, QImage::Format_RGB32);
            picture.fill(Qt::white);
            ASSERT_TRUE(picture.save(QDir(pictures).filePath(QStringLiteral("page-%1.png").arg(p + 1))));
        }
    }

    static ManualView* view(const ManualWindow& manual) {
        return test::control<ManualView>(manual, "manualView");
    }

    QTemporaryDir m_dir;
    // This initializer runs after m_dir is constructed only because m_dir is declared first.
    // Swapping the two members would read the path of an unset directory.
    QString m_program = QDir(m_dir.path()).filePath(QStringLiteral("모르윅 지표/프로그램 폴더"));
};

TEST_F(ManualWindowTest, ShowsTheManualBesideTheProgramPageAfterPageAsWideAsTheWindow) {
    writeManual(3);
    ManualWindow manual{ProgramFolder(m_program)};
    manual.show();
    EXPECT_EQ(manual.windowTitle(), QStringLiteral("모르윅 지표 설명서"));
    // The window opens at a fixed size yet can still be resized, because its minimum and maximum
    // sizes differ.
    EXPECT_EQ(manual.size(), QSize(1388, 871));
    EXPECT_NE(manual.minimumSize(), manual.maximumSize());
    EXPECT_EQ(view(manual)->pageCount(), 3);
    EXPECT_TRUE(view(manual)->isVisible());
    EXPECT_FALSE(test::control<QLabel>(manual, "missingManualLabel")->isVisible());
    // The view fills the whole window, and the resize below shows that it follows the window's
    // size.
    EXPECT_EQ(view(manual)->geometry(), manual.rect());

    manual.resize(900, 600);
    EXPECT_EQ(view(manual)->geometry(), QRect(0, 0, 900, 600));
}

TEST_F(ManualWindowTest, WithoutAReadableManualItShowsItsOwnPageNamingTheFile) {
    struct Case {
        const char* what;
        QByteArray content; // empty: no file at all
        QString says;
        QString fileLabel;
    };
    const Case cases[] = {
        {"missing", {}, QStringLiteral("설명서 파일을 찾을 수 없습니다."), QStringLiteral("찾는 파일: ")},
        {"not a PDF", "this is not a PDF\n", QStringLiteral("설명서 파일을 열 수 없습니다."),
         QStringLiteral("연 파일: ")},
        {"cut short", "%PDF-1.4\n1 0 obj\n<<", QStringLiteral("설명서 파일을 열 수 없습니다."),
         QStringLiteral("연 파일: ")},
    };
    for (const Case& c : cases) {
        // The file is removed before each case so that one case's file cannot carry over into the
        // next.
        QFile::remove(manualPath());
        // An empty content means the case wants no file at all, so nothing is written after the
        // removal above.
        if (!c.content.isEmpty()) {
            QFile file(manualPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        ManualWindow manual{ProgramFolder(m_program)};
        manual.show();
        EXPECT_TRUE(test::control<QLabel>(manual, "missingManualLabel")->isVisible()) << c.what;
        EXPECT_FALSE(view(manual)->isVisible()) << c.what;
        EXPECT_EQ(test::control<QLabel>(manual, "missingManualLabel")->geometry(), manual.rect()) << c.what;
        const QString text = test::control<QLabel>(manual, "missingManualLabel")->text();
        EXPECT_TRUE(text.startsWith(c.says)) << c.what << ": " << text.toStdString();
        // The missing-file case and the two unreadable cases use different wording before the full
        // path, so each case checks its own prefix followed by the path.
        EXPECT_TRUE(text.contains(c.fileLabel + manualPath())) << c.what << ": " << text.toStdString();
    }
}

// If the path were put into a URL without escaping, "#", "%" and "?" would be read as a fragment,
// an escape and a query. The view must still find the file.
TEST_F(ManualWindowTest, AFolderNameWithAddressCharactersIsTakenLiterally) {
    // Windows allows no "?" in a file's name; "#" and "%" are there too.
#ifdef Q_OS_WIN
    m_program = QDir(m_dir.path()).filePath(QStringLiteral("C# 100% 정말"));
#else
    m_program = QDir(m_dir.path()).filePath(QStringLiteral("C# 100% 정말?"));
#endif
    ASSERT_TRUE(QDir().mkpath(m_program));
    writeManual(1);
    ManualWindow manual{ProgramFolder(m_program)};
    manual.show();
    // On failure the label's text is printed, since it tells why the manual could not be shown.
    EXPECT_TRUE(view(manual)->isVisible())
        << test::control<QLabel>(manual, "missingManualLabel")->text().toStdString();
    EXPECT_EQ(view(manual)->pageCount(), 1);
}

TEST_F(ManualWindowTest, TwoWindowsAreIndependent) {
    writeManual(2);
    ManualWindow first{ProgramFolder(m_program)};
    ManualWindow second{ProgramFolder(m_program)};
    first.show();
    second.show();
    EXPECT_NE(view(first), view(second));
    // Closing the first window only hides it. Its view still holds the loaded document, so its
    // page count stays 2.
    first.close();
    EXPECT_FALSE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(view(second)->pageCount(), 2);
    EXPECT_EQ(view(first)->pageCount(), 2);
}

} // namespace
} // namespace vantorel
