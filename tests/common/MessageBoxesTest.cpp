#include "common/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace vantorel {
namespace {

// Network text (a reason phrase, a refused file name, a gateway's answer) reaches
// the boxes; markup in it must stay text, never become a link.
TEST(MessageBoxes, EveryBoxShowsItsTextAsPlainText) {
    const QString hostile = QStringLiteral("<a href=\"http://example.invalid/\">여기</a> <b>굵게</b>");
    MessageBoxes boxes;
    const std::vector<std::pair<const char*, std::function<void()>>> kinds = {
        {"show", [&] { boxes.show(hostile); }},
        {"standardError", [&] { boxes.standardError(hostile); }},
    };
    for (const auto& [name, open] : kinds) {
        SCOPED_TRACE(name);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->text(), hostile);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        open();
        EXPECT_TRUE(seen);
    }
}

} // namespace
} // namespace vantorel
