#include "live/StockWindow.h"

#include "ui_StockWindow.h"

#include "common/Guard.h"
#include "common/OffThread.h"
#include "common/StringGrid.h"
#include "common/WindowStyle.h"
#include "live/DayIndex.h"
#include "live/StockChart.h"
#include "live/StockCompleter.h"
#include "live/StockLines.h"
#include "snapshots/DownloadPlan.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

namespace vantorel {

namespace {

constexpr int kWidth = 311;
constexpr int kHeight = 441;
// The strip the chart button adds on the right (the chart and the 8 px between
// it and the grid).
constexpr int kChartWidth = 488;
// Rows in view below the heading.
constexpr int kRowsInView = 14;

} // namespace

StockWindow::StockWindow(AppContext& context, DayIndex& index, TransferWindow* transfer, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::StockWindow>())
    , m_ctx(context)
    , m_index(index)
    , m_transfer(transfer)
    , m_day(index, context.folder.dataFolder(), m_slots)
    , m_refreshTimer(new QTimer(this)) {
    m_ui->setupUi(this);
    makeResizableWindow(this, QSize(kWidth, kHeight));

    m_ui->codeField->installEventFilter(this);
    StockCompleter* completer = attachStockCompleter(m_ui->codeField, [this] { return m_index.stocks(); });
    // Another stock in the field ends the live refresh, as typing does.
    connect(completer, &StockCompleter::chosen, this, [this] {
        m_following = false;
        ++m_query;
    });
    StringGrid* grid = m_ui->minuteGrid;
    grid->setGrid(m_slots);
    grid->setColumnWidths({73, 64, 64, 70});
    grid->setHeadingRowFixed();
    grid->setMessages(m_ctx.messages);
    grid->setExportName([this] {
        return exportName(
            {QStringLiteral("종목"), followedCode(), m_ctx.clock.now().toString(QStringLiteral("yyyyMMdd"))});
    });
    grid->setColourRule([this](int, int row) { return StockDay::rowColour(m_slots, row); });
    grid->setColourMeanings({{kBuyPink, QStringLiteral("매수만 늘어남")},
                             {kSellBlue, QStringLiteral("매도만 늘어남")},
                             {kGrey, QStringLiteral("매수와 매도 모두 늘어남")}});

    m_refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    m_refreshTimer->setInterval(100);

    Messages& messages = m_ctx.messages;
    connectGuarded(m_ui->queryButton, &QPushButton::clicked, this, messages, &StockWindow::runQuery);
    connectGuarded(m_ui->chartButton, &QPushButton::clicked, this, messages, &StockWindow::toggleChart);
    connectGuarded(m_refreshTimer, &QTimer::timeout, this, messages, &StockWindow::refreshLive);

    clearRows();
    m_refreshTimer->start();
}

StockWindow::~StockWindow() {
    // Hiding the window makes its grid read the slot table one last time: do it
    // while the table still exists, not in QWidget's destructor after it is gone.
    hide();
}

void StockWindow::setCode(const QString& code) {
    m_ui->codeField->setText(code);
}

void StockWindow::follow(const QString& code) {
    setCode(code);
    runQuery();
}

void StockWindow::offerStockDays(std::function<void(const QString& code)> open) {
    m_ui->minuteGrid->addMenuItem(QStringLiteral("지난 날"), [this, open = std::move(open)](int) {
        if (followedCode().size() == 6)
            open(followedCode());
    });
}

QString StockWindow::followedCode() const {
    return m_queryCode.isEmpty() ? m_ui->codeField->text() : m_queryCode;
}

void StockWindow::showChart(bool show) {
    m_ui->chartButton->setChecked(show);
    toggleChart();
}

bool StockWindow::isChartShown() const {
    return m_ui->chartButton->isChecked();
}

bool StockWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->codeField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return onCodeKeyPress(key->key(), key->text());
    }
    return QWidget::eventFilter(watched, event);
}

bool StockWindow::onCodeKeyPress(int key, const QString& text) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        guarded(m_ctx.messages, [this] { runQuery(); });
        return true;
    }
    // A character typed (not a key that types none, such as an arrow or
    // Delete, nor Tab, which Qt gives the text "\t" but which moves the focus)
    // ends the live refresh, and a query still waiting with it.
    if (!text.isEmpty() && key != Qt::Key_Delete && key != Qt::Key_Tab && key != Qt::Key_Backtab) {
        m_following = false;
        ++m_query;
    }
    return false;
}

bool StockWindow::bothPresent(const QString& stem) const {
    const QDir data(m_ctx.folder.dataFolder());
    return QFileInfo::exists(data.filePath(buyFileName(stem))) &&
           QFileInfo::exists(data.filePath(sellFileName(stem)));
}

void StockWindow::requestDayFiles() {
    m_queryStems = backlogStems(m_ctx.clock.now());
    if (!m_transfer)
        return;
    const QDir data(m_ctx.folder.dataFolder());
    for (const QString& stem : std::as_const(m_queryStems)) {
        for (const QString& name : {buyFileName(stem), sellFileName(stem)}) {
            if (QFileInfo::exists(data.filePath(name)))
                continue;
            m_transfer->requestFile(name);
        }
    }
}

void StockWindow::runQuery() {
    const QString code = m_ui->codeField->text();
    if (code.size() != 6)
        return;
    m_queryCode = code;
    requestDayFiles();
    clearRows();
    // The live refresh goes on below the last minute the query shows.
    m_following = false;
    m_lastAppendedStem.clear();
    const int query = ++m_query;
    const QStringList stems = m_queryStems;
    const QStringList files = m_day.filesToRead(stems);
    if (m_index.isRead(files)) {
        m_day.fill(stems, code);
        showRows();
        m_following = true;
        return;
    }
    // A day the index has not read yet: the stock's lines are read straight
    // from the files off this thread, which is far less than the index's
    // reading of every line; the window goes on meanwhile.
    runOffThread<std::shared_ptr<const StockLines>>(
        this,
        [folder = m_ctx.folder.dataFolder(), files, code] {
            return std::make_shared<const StockLines>(StockLines::read(folder, files, code));
        },
        [this, query, stems](std::shared_ptr<const StockLines> lines) {
            if (query != m_query)
                return;
            m_day.fill(stems, *lines);
            showRows();
            m_following = true;
        });
}

void StockWindow::clearRows() {
    m_day.clearRows();
    showRows();
}

void StockWindow::refreshLive() {
    if (!m_following)
        return;
    const QDateTime now = m_ctx.clock.now();
    const QString stem = slotStem(now);
    // Earlier minutes whose files came late, after a fault, take their place
    // too; the current one is written as it comes.
    QStringList late;
    for (const QString& s : backlogStems(now)) {
        if (s != stem && !m_day.shows(s) && bothPresent(s))
            late << s;
    }
    const bool current = stem != m_lastAppendedStem && bothPresent(stem);
    if (late.isEmpty() && !current)
        return;
    QStringList files;
    for (const QString& s : late + (current ? QStringList{stem} : QStringList{}))
        files << buyFileName(s) << sellFileName(s);
    if (!m_index.isRead(files)) {
        // Read on the pool; a later tick shows the minutes.
        m_index.whenRead(files, this, [] {});
        return;
    }
    for (const QString& s : std::as_const(late))
        m_day.insertLate(s, m_ui->codeField->text());
    if (current) {
        m_day.append(stem, m_ui->codeField->text());
        m_lastAppendedStem = stem;
    }
    showRows();
}

void StockWindow::showRows() {
    m_ui->stockNameLabel->setText(m_day.name());
    StringGrid* grid = m_ui->minuteGrid;
    grid->setUpdatesEnabled(false);
    grid->refresh();
    const int rows = m_slots.rowCount();
    if (rows > kRowsInView + 1)
        grid->scrollToTopRow(rows - kRowsInView);
    grid->setUpdatesEnabled(true);
    refreshChart();
}

void StockWindow::refreshChart() {
    QList<StockChart::Minute> minutes;
    for (int r = 1; r < m_slots.rowCount(); ++r) {
        const QTime time = QTime::fromString(m_slots.cell(0, r), QStringLiteral("HH : mm"));
        if (time.isValid())
            minutes.append({time, m_slots.cell(1, r).toLongLong(), m_slots.cell(2, r).toLongLong()});
    }
    // The stock the rows are of, not a code being typed.
    const QString code = followedCode();
    m_ui->chartView->setDay(m_day.name().isEmpty() ? code : m_day.name() + QStringLiteral(" ") + code,
                            std::move(minutes));
}

void StockWindow::toggleChart() {
    const bool show = m_ui->chartButton->isChecked();
    // The chart's strip is added beside the grid, or taken away again.
    if (show == m_ui->chartView->isHidden()) {
        // Measured first: a window that shows grows to its new least width at
        // once; the least width is taken anew before the window shrinks.
        const int before = width();
        m_ui->chartView->setVisible(show);
        layout()->activate();
        resize(before + (show ? kChartWidth : -kChartWidth), height());
        if (isVisible())
            bringOnScreen(this);
    }
    // A window not queried yet has drawn no chart for the code in its field.
    if (show)
        refreshChart();
}

} // namespace vantorel
