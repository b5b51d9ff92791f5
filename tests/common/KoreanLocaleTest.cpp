#include "support/Menus.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

// The tests run as the program does, with Qt set to Korean at start-up.
namespace vantorel {
namespace {

TEST(KoreanForQt, WhatQtDrawsReadsKorean) {
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 12));
    calendar.show();
    EXPECT_EQ(calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->text(),
              QStringLiteral("12월"));
    // The weekday headings, from the week's first day (Sunday in Korea), after
    // the week numbers' empty corner.
    const QAbstractItemModel* days =
        calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))->model();
    QStringList headings;
    for (int column = 1; column < days->columnCount(); ++column)
        headings << days->index(0, column).data().toString();
    EXPECT_EQ(headings, QStringList({QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"),
                                     QStringLiteral("수"), QStringLiteral("목"), QStringLiteral("금"),
                                     QStringLiteral("토")}));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("확인"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("취소"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("저장"));

    // A text field's own menu: "모두 선택" selects the whole text.
    QLineEdit field(QStringLiteral("005930"));
    field.show();
    field.deselect();
    EXPECT_TRUE(test::chooseContextMenuItem(&field, field.rect().center(), QStringLiteral("모두 선택")));
    EXPECT_EQ(field.selectedText(), QStringLiteral("005930"));
}

} // namespace
} // namespace vantorel
