/*
 * Shows one stock's kept days as a heat map, with boxes to choose how many days to show and how
 * the colours scale. The constructor sets up the form, offers 20, 60 or 250 days with 60 chosen,
 * restores the colour scale from settings.ini and wires the boxes and the map's double-click
 * before it calls load. load reads the most days offered off the window thread. When they arrive,
 * showDays hands them to the map and sets m_loaded, and showChosenDays writes the status line. A
 * later change of the days box only changes how many of those days the map shows; nothing is read
 * again.
 */
#include "live/StockDaysWindow.h"

#include "ui_StockDaysWindow.h"

#include "common/Guard.h"
#include "common/OffThread.h"
#include "common/ProfileIni.h"
#include "common/WindowStyle.h"

#include <QComboBox>

namespace vantorel {

namespace {

// The member's choice of colour scale, in settings.ini.
const QString kSection = QStringLiteral("HeatMap");
const QString kScaleKey = QStringLiteral("Scale");
// Only this exact text, after trimming, restores the square-root scale; a missing or any other
// value reads as linear.
const QString kSquareRoot = QStringLiteral("SquareRoot");
const QString kLinear = QStringLiteral("Linear");

// Carries both results of the worker's read back to the window thread in one value.
struct ReadDays {
    StockDays days;
    QStringList problems;
};

} // namespace

// The last choice, 250, is how many days load reads, so every choice in the box is a part of what
// is already read.
const QList<int>& StockDaysWindow::dayChoices() {
    static const QList<int> choices{20, 60, 250};
    return choices;
}

StockDaysWindow::StockDaysWindow(AppContext& context, QString archiveFolder, QString code,
                                 ReplayOpener openReplay, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::StockDaysWindow>())
    , m_ctx(context)
    , m_archiveFolder(std::move(archiveFolder))
    , m_code(std::move(code))
    , m_openReplay(std::move(openReplay)) {
    // Designer gives fonts in points; the form is laid out for 12 px text.
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    setFont(font);
    m_ui->setupUi(this);
    // The form's size where the screen has room for it.
    makeResizableWindow(this, size());
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + m_code);
    m_ui->codeLabel->setText(m_code);
    for (const int days : dayChoices())
        m_ui->daysBox->addItem(QString::number(days) + QStringLiteral("일"), days);
    // Index 1 is the 60-day choice.
    m_ui->daysBox->setCurrentIndex(1);
    m_ui->statusLabel->setText(QStringLiteral("읽는 중…"));

    const bool squareRoot =
        readProfileString(m_ctx.folder.settingsFile(), kSection, kScaleKey, kLinear).trimmed() == kSquareRoot;
    // Box index 1 is the square-root scale, as useChosenScale also assumes.
    m_ui->scaleBox->setCurrentIndex(squareRoot ? 1 : 0);
    m_ui->heatMap->setColourScale(squareRoot ? ColourScale::SquareRoot : ColourScale::Linear);

    // Before the days arrive, this still passes the choice to the map; showChosenDays leaves the
    // status line alone until m_loaded is set.
    connect(m_ui->daysBox, &QComboBox::currentIndexChanged, this, [this] { showChosenDays(); });
    connect(m_ui->scaleBox, &QComboBox::currentIndexChanged, this,
            [this] { guarded(m_ctx.messages, [&] { useChosenScale(); }); });
    connect(m_ui->heatMap, &StockHeatMap::minuteActivated, this, [this](const QDate& day, int minuteIndex) {
        guarded(m_ctx.messages, [&] { openReplayAt(day, minuteIndex); });
    });
    load();
}

StockDaysWindow::~StockDaysWindow() = default;

void StockDaysWindow::load() {
    // A year of a stock reads from the days' indexes in milliseconds, but a
    // slow disk must not hold up the window.
    runOffThread<ReadDays>(
        this,
        [archive = DayArchive(m_archiveFolder), code = m_code, most = dayChoices().last()] {
            ReadDays read;
            read.days = readStockDays(archive, code, most, &read.problems);
            return read;
        },
        [this](ReadDays read) {
            // An exception from showDays is reported through the program's messages and does not
            // escape the callback.
            guarded(m_ctx.messages, [&] { showDays(std::move(read.days), read.problems); });
        });
}

void StockDaysWindow::showDays(StockDays days, const QStringList& problems) {
    m_problems = problems;
    // Days are newest first, so the label takes the name from the most recent day that has one.
    for (const StockDaySeries& series : std::as_const(days)) {
        if (!series.name.isEmpty()) {
            m_ui->codeLabel->setText(m_code + QLatin1Char(' ') + series.name);
            break;
        }
    }
    m_ui->heatMap->setDays(std::move(days), m_ui->daysBox->currentData().toInt());
    // Set before showChosenDays, which writes the status only once the days are read.
    m_loaded = true;
    showChosenDays();
    emit loaded();
}

void StockDaysWindow::showChosenDays() {
    StockHeatMap* map = m_ui->heatMap;
    map->setShownDays(m_ui->daysBox->currentData().toInt());
    if (!m_loaded)
        return;
    // The count shown is capped by the days kept: choosing 250 with 40 days kept reads "최근 40일
    // (보관된 날 40일 중)".
    const int shown = std::min<int>(map->shownDays(), map->days().size());
    QString status = map->days().isEmpty()
                         ? QStringLiteral("보관된 날이 없습니다")
                         : QStringLiteral("최근 %1일 (보관된 날 %2일 중)").arg(shown).arg(map->days().size());
    if (!m_problems.isEmpty())
        status += QStringLiteral(" · 읽지 못한 날 %1일").arg(m_problems.size());
    m_ui->statusLabel->setText(status);
    // Each unread day's problem goes on its own line; with no problems the tooltip is cleared.
    m_ui->statusLabel->setToolTip(m_problems.join(QLatin1Char('\n')));
}

void StockDaysWindow::useChosenScale() {
    const bool squareRoot = m_ui->scaleBox->currentIndex() == 1;
    m_ui->heatMap->setColourScale(squareRoot ? ColourScale::SquareRoot : ColourScale::Linear);
    (void)writeProfileString(m_ctx.folder.settingsFile(), kSection, kScaleKey,
                             squareRoot ? kSquareRoot : kLinear);
}

void StockDaysWindow::openReplayAt(const QDate& day, int minuteIndex) {
    if (m_openReplay)
        m_openReplay(m_code, day, keptMinuteTime(minuteIndex));
}

} // namespace vantorel
