/*
 * Lets the member pick a day, start time, speed and source for a replay, either the data server or
 * a folder of kept days; the caller reads them back through choice(). showSourceDays restyles the
 * calendar for the checked source. For the server it offers days up to the last open day before
 * today and greys closed weekdays; for a folder it bolds the days found there and limits the range
 * to them. keepToTradingDays moves server selections off closed days. start checks a folder choice
 * against m_archiveDays, which showSourceDays fills, before accepting.
 */
#include "mainwindow/ReplayDialog.h"

#include "ui_ReplayDialog.h"

#include "archive/DayArchive.h"
#include "common/Guard.h"
#include "mainwindow/ReplayBar.h"
#include "snapshots/RecordingFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextCharFormat>

namespace vantorel {

ReplayDialog::ReplayDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ReplayDialog>())
    , m_ctx(context) {
    m_ui->setupUi(this);

    // The days the program keeps are offered first; the data server stays the choice.
    if (const QString kept = m_ctx.folder.archiveFolder(); !DayArchive(kept).days().isEmpty())
        m_ui->archiveFolderField->setText(QDir::toNativeSeparators(kept));

    Messages& messages = m_ctx.messages;
    // The buttons form a radio group, so this fires whichever source the member switches to.
    connect(m_ui->serverSourceButton, &QRadioButton::toggled, this, [this] { showSourceDays(); });
    connect(m_ui->archiveFolderField, &QLineEdit::textChanged, this, [this] {
        m_ui->archiveSourceButton->setChecked(true);
        showSourceDays();
    });
    // Saved before any restyling so each showSourceDays starts from the calendar's own weekend
    // look.
    m_weekendLook = m_ui->dayCalendar->weekdayTextFormat(Qt::Saturday);
    connect(m_ui->dayCalendar, &QCalendarWidget::selectionChanged, this, [this] { keepToTradingDays(); });
    connectGuarded(m_ui->browseButton, &QPushButton::clicked, this, messages, &ReplayDialog::browse);
    connectGuarded(m_ui->startButton, &QPushButton::clicked, this, messages, &ReplayDialog::start);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    showSourceDays();
}

ReplayDialog::~ReplayDialog() = default;

ReplayChoice ReplayDialog::choice() const {
    ReplayChoice choice;
    choice.day = m_ui->dayCalendar->selectedDate();
    choice.start = m_ui->startTimeEdit->time();
    // value() gives 1 when the box has no valid index.
    choice.speed = ReplayBar::speeds().value(m_ui->speedBox->currentIndex(), 1);
    if (m_ui->archiveSourceButton->isChecked())
        choice.archiveFolder = m_ui->archiveFolderField->text().trimmed();
    return choice;
}

void ReplayDialog::showSourceDays() {
    QCalendarWidget* calendar = m_ui->dayCalendar;
    // A null date clears every per-day format left by the previous source.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    const bool server = m_ui->serverSourceButton->isChecked();
    QTextCharFormat weekend = m_weekendLook;
    if (server)
        weekend.setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    if (server) {
        // The server has every trading day up to today; today is the live window's.
        const QDate last = m_ctx.calendar.lastOpenDay(m_ctx.clock.now().date().addDays(-1));
        calendar->setDateRange(QDate(2000, 1, 3), last);
        // The exchange's closed weekdays look like weekends.
        for (QDate day = calendar->minimumDate(); day <= last; day = day.addDays(1)) {
            if (day.dayOfWeek() <= Qt::Friday && !m_ctx.calendar.isOpen(day))
                calendar->setDateTextFormat(day, weekend);
        }
        // This fires selectionChanged, so keepToTradingDays also checks the selected day.
        calendar->setSelectedDate(last);
        return;
    }
    const QString folder = m_ui->archiveFolderField->text().trimmed();
    m_archiveDays.clear();
    if (!folder.isEmpty()) {
        // A folder `follow` wrote, or the days kept ("지난 날 보관").
        m_archiveDays = RecordingFolder(folder).days() + DayArchive(folder).days();
        std::sort(m_archiveDays.begin(), m_archiveDays.end());
        m_archiveDays.erase(std::unique(m_archiveDays.begin(), m_archiveDays.end()), m_archiveDays.end());
    }
    // With no days found, range and selection stay as they were, and start refuses every day.
    if (m_archiveDays.isEmpty())
        return;
    QTextCharFormat held;
    held.setFontWeight(QFont::Bold);
    for (const QDate& day : std::as_const(m_archiveDays))
        calendar->setDateTextFormat(day, held);
    const auto [first, last] = std::minmax_element(m_archiveDays.cbegin(), m_archiveDays.cend());
    calendar->setDateRange(*first, *last);
    calendar->setSelectedDate(*last);
}

void ReplayDialog::keepToTradingDays() {
    QCalendarWidget* calendar = m_ui->dayCalendar;
    const QDate chosen = calendar->selectedDate();
    if (!m_ui->serverSourceButton->isChecked() || m_ctx.calendar.isOpen(chosen)) {
        m_chosenDay = chosen;
        return;
    }
    // Stepping follows the direction the member moved. From a Monday, clicking the Sunday before
    // steps back to Friday, while clicking a Saturday after a Friday steps forward to Monday. The
    // selection below fires selectionChanged again, which records the open day in m_chosenDay.
    const int step = m_chosenDay.isValid() && chosen < m_chosenDay ? -1 : 1;
    QDate weekday = chosen;
    for (int i = 0; i < 366 && !m_ctx.calendar.isOpen(weekday); ++i)
        weekday = weekday.addDays(step);
    // Stepping forward past the last open day would leave the range, so it is held at the maximum.
    if (weekday > calendar->maximumDate())
        weekday = calendar->maximumDate();
    calendar->setSelectedDate(weekday);
}

void ReplayDialog::browse() {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("보관 폴더"),
                                                             m_ui->archiveFolderField->text());
    if (!folder.isEmpty())
        m_ui->archiveFolderField->setText(QDir::toNativeSeparators(folder));
}

void ReplayDialog::start() {
    const ReplayChoice chosen = choice();
    if (m_ui->archiveSourceButton->isChecked()) {
        // A folder choice must name an existing directory.
        if (chosen.archiveFolder.isEmpty() || !QFileInfo(chosen.archiveFolder).isDir()) {
            m_ctx.messages.show(QStringLiteral("보관 폴더를 선택해 주십시오."));
            return;
        }
        // The day must be one showSourceDays found in the folder.
        if (!m_archiveDays.contains(chosen.day)) {
            m_ctx.messages.show(QStringLiteral("보관 폴더에 ") + chosen.day.toString(Qt::ISODate) +
                                QStringLiteral("의 파일이 없습니다."));
            return;
        }
    }
    accept();
}

} // namespace vantorel
