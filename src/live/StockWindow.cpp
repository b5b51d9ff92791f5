#include "live/StockWindow.h"

#include "ui_StockWindow.h"

#include "common/Guard.h"
#include "common/OffThread.h"
#include "common/StringGrid.h"
#include "common/WindowStyle.h"
#include "live/DayIndex.h"
#include "live/StockCompleter.h"
#include "live/StockLines.h"
#include "snapshots/DownloadPlan.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferWindow.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineSeries>
#include <QTimer>
#include <QValueAxis>

namespace vantorel {

namespace {

constexpr int kWidth = 311;
constexpr int kHeight = 441;
// The strip the chart button adds on the right (the chart and the 8 px between
// it and the grid).
constexpr int kChartWidth = 488;
// Rows in view below the heading.
constexpr int kRowsInView = 14;

QLineSeries* addSeries(QChart* chart, const QString& name, const QColor& colour) {
    auto* series = new QLineSeries(chart);
    series->setName(name);
    QPen pen(colour);
    pen.setWidth(2);
    series->setPen(pen);
    chart->addSeries(series);
    return series;
}

// Ticks on whole numbers only, so that no two labels read the same: a step of
// 1, 2 or 5 times a power of ten, about five of them, the range on its multiples.
void setWholeNumberRange(QValueAxis* axis, qint64 low, qint64 high) {
    constexpr qint64 kMostSteps = 5;
    const qint64 span = std::max<qint64>(high - low, 1);
    qint64 step = 1;
    for (qint64 power = 1; step * kMostSteps < span; power *= 10) {
        for (const qint64 times : {1, 2, 5}) {
            step = times * power;
            if (step * kMostSteps >= span)
                break;
        }
    }
    const auto floorTo = [step](qint64 v) { return (v >= 0 ? v : v - step + 1) / step * step; };
    const qint64 first = floorTo(low);
    const qint64 last = floorTo(high + step - 1);
    axis->setRange(qreal(first), qreal(last));
    axis->setTickCount(int((last - first) / step) + 1);
}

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

    auto* chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_buySeries = addSeries(chart, QStringLiteral("매수"), QColor(255, 0, 0));
    m_sellSeries = addSeries(chart, QStringLiteral("매도"), QColor(0, 0, 255));
    m_differenceSeries = addSeries(chart, QStringLiteral("총매수"), QColor(0, 0, 0));
    auto* time = new QDateTimeAxis(chart);
    time->setFormat(QStringLiteral("HH:mm"));
    auto* count = new QValueAxis(chart);
    count->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(count, Qt::AlignLeft);
    for (QLineSeries* series : {m_buySeries, m_sellSeries, m_differenceSeries}) {
        series->attachAxis(time);
        series->attachAxis(count);
    }
    // The view came with an empty chart of its own, which it lets go of.
    QChart* empty = m_ui->chartView->chart();
    m_ui->chartView->setChart(chart);
    delete empty;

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
    QList<QPointF> buy;
    QList<QPointF> sell;
    QList<QPointF> difference;
    const QDate today = m_ctx.clock.now().date();
    qint64 low = 0;
    qint64 high = 1;
    for (int r = 1; r < m_slots.rowCount(); ++r) {
        const QTime time = QTime::fromString(m_slots.cell(0, r), QStringLiteral("HH : mm"));
        if (!time.isValid())
            continue;
        const qreal x = qreal(QDateTime(today, time).toMSecsSinceEpoch());
        const qint64 b = m_slots.cell(1, r).toInt();
        const qint64 s = m_slots.cell(2, r).toInt();
        buy.append({x, qreal(b)});
        sell.append({x, qreal(s)});
        difference.append({x, qreal(b - s)});
        low = std::min({low, b, s, b - s});
        high = std::max({high, b, s, b - s});
    }
    m_buySeries->replace(buy);
    m_sellSeries->replace(sell);
    m_differenceSeries->replace(difference);
    QChart* chart = m_ui->chartView->chart();
    // The stock the rows are of, not a code being typed.
    const QString code = followedCode();
    chart->setTitle(m_day.name().isEmpty() ? code : m_day.name() + QStringLiteral(" ") + code);
    const QList<QAbstractAxis*> axes = chart->axes();
    for (QAbstractAxis* axis : axes) {
        if (auto* time = qobject_cast<QDateTimeAxis*>(axis)) {
            const QDateTime open(today, QTime(9, 0));
            const QDateTime last =
                buy.isEmpty() ? open.addSecs(3600) : QDateTime::fromMSecsSinceEpoch(qint64(buy.last().x()));
            time->setRange(open, std::max(last, open.addSecs(600)));
        } else if (auto* count = qobject_cast<QValueAxis*>(axis)) {
            setWholeNumberRange(count, low, high);
        }
    }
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
