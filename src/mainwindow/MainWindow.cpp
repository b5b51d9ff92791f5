#include "mainwindow/MainWindow.h"

#include "ui_MainWindow.h"

#include "common/ClockNotes.h"
#include "common/GridText.h"
#include "common/Guard.h"
#include "common/StringGrid.h"
#include "common/WindowStyle.h"
#include "comparison/AutoRunGate.h"
#include "comparison/Comparison.h"
#include "comparison/GridLoader.h"
#include "comparison/GridRoutines.h"
#include "live/DayIndex.h"
#include "live/StockCompleter.h"
#include "live/StockDaysWindow.h"
#include "live/StockWindow.h"
#include "live/TopTenWindow.h"
#include "log/CrashReport.h"
#include "mainwindow/ArchiveSettingsDialog.h"
#include "mainwindow/LogWindow.h"
#include "mainwindow/ReplayDialog.h"
#include "mainwindow/ReplaySession.h"
#include "snapshots/SnapshotArrivals.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/TransferWindow.h"
#include "watch/AlertNotifier.h"
#include "watch/WatchList.h"
#include "watch/WatchListWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace vantorel {

namespace {

// A time in Korea as the pickers hold it (Korea's reading, kept as UTC's).
QDateTime pickerValue(const QDateTime& time) {
    const QDateTime korea = time.toTimeZone(koreaZone());
    return QDateTime(korea.date(), korea.time(), QTimeZone::utc());
}

// The layout file's keys for the windows that have one place each.
const QString kMainKey = QStringLiteral("main");
const QString kTopTenKey = QStringLiteral("topTen");
const QString kWatchListKey = QStringLiteral("watchList");

} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : MainWindow(context, Role::Today, context.folder.watchListFile(), parent) {}

MainWindow::MainWindow(AppContext& context, Role role, const QString& watchListFile, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::MainWindow>())
    , m_ctx(context)
    , m_role(role)
    , m_autoTimer(new QTimer(this))
    , m_auto(std::make_shared<AutoRunGate>())
    , m_dayIndex(std::make_unique<DayIndex>(context.folder.dataFolder()))
    , m_arrivals(std::make_unique<SnapshotArrivals>(context.folder.dataFolder()))
    , m_watchList(new WatchList(watchListFile, this))
    , m_notifier(new AlertNotifier(this)) {
    // Designer gives fonts in points; the form is laid out for 12 px text.
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    setFont(font);
    m_ui->setupUi(this);
    makeResizableWindow(this, QSize(711, 789));

    m_ui->buyGrid->setGrid(m_buy);
    m_ui->buyGrid->setColumnWidths({52, 68, 114, 81});
    m_ui->sellGrid->setGrid(m_sell);
    m_ui->sellGrid->setColumnWidths({42, 69, 119, 84});
    m_ui->resultGrid->setGrid(m_results.grid());
    m_ui->resultGrid->setColumnWidths({56, 60, 54, 53, 47});
    m_ui->buyGrid->setExportName([this] { return exportName({QStringLiteral("매수"), m_buyStem}); });
    m_ui->sellGrid->setExportName([this] { return exportName({QStringLiteral("매도"), m_sellStem}); });
    m_ui->resultGrid->setExportName([this] {
        return exportName({QStringLiteral("결과"), m_results.stem()});
    });
    m_ui->buyGrid->setColourRule(
        [this](int c, int r) { return snapshotCellColour(m_buy, c, r, m_ui->stockCodeField->text()); });
    m_ui->sellGrid->setColourRule(
        [this](int c, int r) { return snapshotCellColour(m_sell, c, r, m_ui->stockCodeField->text()); });
    m_ui->resultGrid->setColourRule([this](int c, int r) {
        return resultCellColour(m_results.grid(), c, r, m_ui->stockCodeField->text());
    });

    // What the marking colours say, for a member who cannot see them.
    const QString chosen = QStringLiteral("찾기 칸의 종목");
    m_ui->buyGrid->setColourMeanings({{kRed, chosen}});
    m_ui->sellGrid->setColourMeanings({{kRed, chosen}});
    m_ui->resultGrid->setColourMeanings(
        {{kRed, chosen}, {kBuyPink, QStringLiteral("총매도 0")}, {kSellBlue, QStringLiteral("총매수 0")}});

    m_autoTimer->setObjectName(QStringLiteral("autoTimer"));
    m_autoTimer->setInterval(100);

    Messages& messages = m_ctx.messages;
    connectGuarded(m_ui->buySetButton, &QPushButton::clicked, this, messages, &MainWindow::setBuySide);
    connectGuarded(m_ui->sellSetButton, &QPushButton::clicked, this, messages, &MainWindow::setSellSide);
    connectGuarded(m_ui->buyLoadButton, &QPushButton::clicked, this, messages, &MainWindow::loadBuySide);
    connectGuarded(m_ui->sellLoadButton, &QPushButton::clicked, this, messages, &MainWindow::loadSellSide);
    connectGuarded(m_ui->resultButton, &QPushButton::clicked, this, messages, &MainWindow::buildResult);
    connectGuarded(m_ui->resetButton, &QPushButton::clicked, this, messages, &MainWindow::resetAll);
    connect(m_ui->stockWindowButton, &QPushButton::clicked, this,
            [this] { guarded(m_ctx.messages, [this] { openStockWindow({}); }); });
    connect(m_ui->topTenButton, &QPushButton::clicked, this,
            [this] { guarded(m_ctx.messages, [this] { openTopTenWindow(); }); });
    connect(m_ui->watchListButton, &QPushButton::clicked, this,
            [this] { guarded(m_ctx.messages, [this] { openWatchListWindow(); }); });
    connect(m_watchList, &WatchList::alerted, m_notifier, &AlertNotifier::notify);
    connectGuarded(m_ui->replayButton, &QPushButton::clicked, this, messages, &MainWindow::openReplayDialog);
    // A replay is opened from today's window only, and so are the days kept,
    // whose minutes open replays.
    m_ui->replayButton->setVisible(m_role == Role::Today);
    // The log is the program's, not a replay's: today's window opens it.
    connect(m_ui->logButton, &QPushButton::clicked, this, [this] { LogWindow::showFor(m_ctx.folder); });
    m_ui->logButton->setVisible(m_role == Role::Today);
    m_ui->stockDaysButton->setVisible(m_role == Role::Today);
    connect(m_ui->stockDaysButton, &QPushButton::clicked, this, [this] {
        guarded(m_ctx.messages, [this] { openStockDaysWindow(m_ui->stockCodeField->text().trimmed()); });
    });
    // Only today's window keeps days: a replay's are kept already.
    m_ui->archiveSettingsButton->setVisible(m_role == Role::Today);
    connectGuarded(m_ui->archiveSettingsButton, &QPushButton::clicked, this, messages,
                   &MainWindow::openArchiveSettings);
    connectGuarded(m_autoTimer, &QTimer::timeout, this, messages, &MainWindow::checkAutoRun);
    // Out of the auto mode, the window holds no file's text for it.
    connect(m_ui->autoModeButton, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            m_newestArrivals = {};
    });
    connectGuarded(m_ui->resultGrid, &StringGrid::cellDoubleClicked, this, messages,
                   &MainWindow::openStockOfSelectedRow);
    connectGuarded(m_ui->buyGrid, &StringGrid::cellSelected, this, messages, &MainWindow::onBuyCellSelected);
    connectGuarded(m_ui->sellGrid, &StringGrid::cellSelected, this, messages,
                   &MainWindow::onSellCellSelected);
    connectGuarded(m_ui->resultGrid, &StringGrid::cellSelected, this, messages,
                   &MainWindow::onResultCellSelected);
    // The keys members of trading programs reach for; each button's tooltip
    // names its own.
    const QList<std::pair<QAbstractButton*, QList<QKeySequence>>> shortcuts{
        {m_ui->resultButton, {Qt::Key_F5, Qt::CTRL | Qt::Key_R}},
        {m_ui->buySetButton, {Qt::CTRL | Qt::Key_1}},
        {m_ui->buyLoadButton, {Qt::CTRL | Qt::Key_2}},
        {m_ui->sellSetButton, {Qt::CTRL | Qt::Key_3}},
        {m_ui->sellLoadButton, {Qt::CTRL | Qt::Key_4}},
        {m_ui->stockWindowButton, {Qt::CTRL | Qt::Key_O}},
        {m_ui->topTenButton, {Qt::CTRL | Qt::Key_T}},
        {m_ui->watchListButton, {Qt::CTRL | Qt::Key_L}},
        {m_ui->stockDaysButton, {Qt::CTRL | Qt::Key_D}},
        {m_ui->replayButton, {Qt::CTRL | Qt::Key_P}},
        {m_ui->archiveSettingsButton, {Qt::CTRL | Qt::Key_K}},
        {m_ui->logButton, {Qt::CTRL | Qt::Key_G}},
        {m_ui->resetButton, {Qt::CTRL | Qt::SHIFT | Qt::Key_Delete}},
        {m_ui->manualModeButton, {Qt::ALT | Qt::Key_1}},
        {m_ui->autoModeButton, {Qt::ALT | Qt::Key_2}},
        {m_ui->buySortButton, {Qt::ALT | Qt::Key_3}},
        {m_ui->sellSortButton, {Qt::ALT | Qt::Key_4}},
    };
    for (const auto& [button, keys] : shortcuts)
        addShortcut(button, keys);
    auto* findShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(findShortcut, &QShortcut::activated, this, [this] {
        m_ui->stockCodeField->setFocus(Qt::ShortcutFocusReason);
        m_ui->stockCodeField->selectAll();
    });
    m_ui->stockCodeField->setToolTip(
        QStringLiteral("종목코드 (%1)").arg(findShortcut->key().toString(QKeySequence::NativeText)));

    // The chosen stock shows at once, not only at the next repaint.
    connect(m_ui->stockCodeField, &QLineEdit::textChanged, this, [this] { repaintGrids(); });
    connect(m_ui->findButton, &QPushButton::clicked, this, [this] { repaintGrids(); });
    attachStockCompleter(m_ui->stockCodeField, [this] { return m_dayIndex->stocks(); });
    // The pickers show Korea's time whatever the PC's zone: they hold its
    // reading as UTC's, which has no summer time to skip an hour.
    for (QDateTimeEdit* picker : {m_ui->buyPicker, m_ui->sellPicker})
        picker->setTimeSpec(Qt::UTC);
    // A copy of the buy picker's value that the auto mode's pool tasks read.
    connect(m_ui->buyPicker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& value) { m_auto->setPicker(koreaTime(value.date(), value.time())); });

    for (StringGrid* grid : {m_ui->buyGrid, m_ui->sellGrid, m_ui->resultGrid})
        grid->setMessages(messages);

    // Both pickers start at today's first minute of trading; on a day the
    // exchange is closed, at the last trading day's.
    const QDate today = m_ctx.clock.now().date();
    const QDate tradingDay = m_ctx.calendar.isOpen(today) ? today : m_ctx.calendar.lastOpenDay(today);
    const ExchangeDay opening = m_ctx.calendar.day(tradingDay.isValid() ? tradingDay : today);
    const QDateTime first = koreaTime(opening.date, opening.open ? opening.opening : QTime(9, 0));
    m_ui->buyPicker->setDateTime(pickerValue(first));
    m_ui->sellPicker->setDateTime(pickerValue(first));
    // A replay or a day begun at its first minute still gets that minute's run.
    m_auto->clearPicker();
    move(0, 0);
    m_layout = WindowLayout::read(m_ctx.folder.layoutFile());
    restorePlace(kMainKey, this);

    // Files from an earlier run of the day are read at once, in the background.
    m_dayIndex->updateAll();
    connect(m_arrivals.get(), &SnapshotArrivals::fileRead, this,
            [this](const QString& fileName, const std::shared_ptr<const SnapshotRead>& snapshot) {
                if (m_keeper)
                    m_keeper->keep(fileName, snapshot);
                // The index and the auto mode take the text: the bytes go once
                // the days kept have them.
                auto text = std::make_shared<SnapshotRead>(*snapshot);
                text->envelope.clear();
                text->payload.clear();
                m_dayIndex->update(fileName, text);
                keepArrival(fileName, *text);
                runDeferredMinute();
            });
    if (m_role == Role::Today) {
        m_keeper = std::make_unique<ArchiveKeeper>(m_ctx.folder.archiveFolder(), m_ctx.folder.dataFolder());
        connect(m_keeper.get(), &ArchiveKeeper::problem, this, [this](const QString& text) {
            m_ui->statusBar->showMessage(QStringLiteral("지난 날 보관: ") + text);
        });
        followKeepChoice(KeepChoice::read(m_ctx.folder.settingsFile()));
        showClockNotes();
    }
    m_autoTimer->start();
}

void MainWindow::showClockNotes() {
    // The status bar takes no widget in Designer: the note is placed here.
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("clockNoteLabel"));
    m_ui->statusBar->addPermanentWidget(note);
    auto* timer = new QTimer(this);
    timer->setInterval(5000);
    const auto update = [note, notes = std::make_shared<ClockNotes>(m_ctx.clock, m_ctx.calendar)] {
        note->setText(notes->text());
    };
    connect(timer, &QTimer::timeout, note, update);
    update();
    timer->start();
}

void MainWindow::attachTransferWindow(TransferWindow* transfer) {
    m_transfer = transfer;
    connect(&transfer->engine(), &TransferEngine::replyHandled, m_arrivals.get(),
            [this](const TransferReply& reply) {
                if (reply.outcome == TransferReply::Outcome::Stored)
                    fileArrived(reply.name);
            });
}

MainWindow::~MainWindow() {
    // A pool task may be handing a run over: let it through (it does nothing
    // now) rather than wait for it while it waits for us.
    m_auto->close();
    m_autoTimer->stop();
    while (!m_pool.waitForDone(10))
        QCoreApplication::processEvents();
    qDeleteAll(liveWindows());
    delete m_watchListWindow;
}

bool MainWindow::isAutoMode() const {
    return m_ui->autoModeButton->isChecked();
}

void MainWindow::setSide(QDateTimeEdit* picker, QLineEdit* nameField, QChar side) {
    const QString stem = slotStem(picker->dateTime());
    const QString name = side == QLatin1Char('B') ? buyFileName(stem) : sellFileName(stem);
    nameField->setText(name);
    if (QFileInfo::exists(QDir(m_ctx.folder.dataFolder()).filePath(name)))
        return;
    if (!m_transfer)
        return;
    m_transfer->requestFile(name);
}

void MainWindow::loadSide(QLineEdit* nameField, StringGrid* grid, QString& stem) {
    resetGrid(grid->grid(), 4);
    stem.clear();
    grid->refresh();
    const QString name = nameField->text();
    if (!std::all_of(name.cbegin(), name.cend(), canStandInFileName)) {
        m_ctx.messages.show(QStringLiteral("파일 이름에 사용할 수 없는 문자가 있습니다: ") + name);
        return;
    }
    const QString path = QDir(m_ctx.folder.dataFolder()).filePath(name);
    m_loadLog << path;
    const QFileInfo file(path);
    if (!file.isFile()) {
        m_loadLog << QStringLiteral("파일이 존재하지 않습니다: ") + path;
        return;
    }
    const SnapshotRead* arrival = arrivalOf(name, file);
    if (arrival ? loadSnapshotLines(*arrival, m_loadLog) : decodeSnapshot(path, m_loadLog)) {
        loadGridFromLines(grid->grid(), m_loadLog);
        stem = stemOfFileName(name);
        grid->refresh();
    }
}

void MainWindow::fileArrived(const QString& fileName) {
    // The index waits for this read rather than read the file itself.
    m_dayIndex->expect(fileName);
    m_arrivals->add(fileName);
}

void MainWindow::keepArrival(const QString& fileName, const SnapshotRead& snapshot) {
    // For the auto mode's next run; a load by hand reads the file then, and a
    // file that failed is tried again.
    const std::optional<SnapshotFileName> name = readSnapshotFileName(fileName);
    if (!isAutoMode() || !name || snapshot.state != SnapshotRead::State::Loaded)
        return;
    Arrival& newest = m_newestArrivals[name->buy ? 0 : 1];
    if (newest.slot.isValid() && name->slot < newest.slot)
        return;
    newest.fileName = fileName;
    newest.slot = name->slot;
    newest.snapshot = snapshot;
    // No more room than the text fills.
    newest.snapshot.text.squeeze();
}

void MainWindow::runDeferredMinute() {
    if (!m_deferredMinute)
        return;
    const QDateTime minute = *m_deferredMinute;
    const QString stem = slotStem(minute);
    if (isMinuteBeingRead(stem))
        return;
    m_deferredMinute.reset();
    // Unless the pickers went on to a later minute meanwhile, or the mode changed.
    const QDateTime shown = koreaTime(m_ui->buyPicker->date(), m_ui->buyPicker->time());
    if (isAutoMode() && !m_auto->closed() && !m_auto->hasRun(minute) && slotStem(shown) <= stem)
        guarded(m_ctx.messages, [&] { autoRun(minute); });
}

bool MainWindow::isMinuteBeingRead(const QString& stem) const {
    return m_arrivals->isReading(buyFileName(stem)) || m_arrivals->isReading(sellFileName(stem));
}

const SnapshotRead* MainWindow::arrivalOf(const QString& fileName, const QFileInfo& file) const {
    for (const Arrival& arrival : m_newestArrivals) {
        if (arrival.fileName == fileName && arrival.snapshot.size == file.size() &&
            arrival.snapshot.modified == file.lastModified())
            return &arrival.snapshot;
    }
    return nullptr;
}

void MainWindow::setBuySide() {
    setSide(m_ui->buyPicker, m_ui->buyFileField, QLatin1Char('B'));
}

void MainWindow::setSellSide() {
    setSide(m_ui->sellPicker, m_ui->sellFileField, QLatin1Char('S'));
}

void MainWindow::loadBuySide() {
    loadSide(m_ui->buyFileField, m_ui->buyGrid, m_buyStem);
}

void MainWindow::loadSellSide() {
    loadSide(m_ui->sellFileField, m_ui->sellGrid, m_sellStem);
}

void MainWindow::buildResult() {
    TextGrid& result = m_results.grid();
    resetGrid(result, 2);
    // Shown cut to two columns, the table's other three come back 64 px wide.
    m_ui->resultGrid->refresh();
    compareSnapshots(m_buy, m_sell, result);
    // The minute the result stands for: the buy side's, as for its alerts.
    m_results.setStem(m_buyStem);
    sortRowsDescending(result, 4);
    m_ui->resultGrid->refresh();
    m_ui->resultGrid->scrollToTopRow(m_ui->sellSortButton->isChecked() ? sellEndTopRow(result.rowCount())
                                                                       : 0);
    m_results.markChanged();
    // The alerts of the minute the result stands for: the buy side's.
    const QTime minute = m_ui->buyPicker->time();
    m_watchList->feed(result, minute.hour() * 100 + minute.minute());
}

void MainWindow::resetAll() {
    resetGrid(m_buy, 4);
    resetGrid(m_sell, 4);
    resetGrid(m_results.grid(), 5);
    m_buyStem.clear();
    m_sellStem.clear();
    m_results.setStem({});
    m_ui->buyGrid->refresh();
    m_ui->sellGrid->refresh();
    m_ui->resultGrid->refresh();
}

void MainWindow::markReplayTitle(QWidget* window) const {
    if (m_role == Role::Replay)
        window->setWindowTitle(QStringLiteral("다시보기 ") + m_ctx.clock.now().date().toString(Qt::ISODate) +
                               QStringLiteral(" - ") + window->windowTitle());
}

void MainWindow::openLiveWindow(QWidget* window) {
    markReplayTitle(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    addCloseShortcut(window);
    window->show();
    bringOnScreen(window);
    m_liveWindows.append(window);
}

StockWindow* MainWindow::openStockWindow(const QString& code) {
    auto* window = new StockWindow(m_ctx, *m_dayIndex, m_transfer);
    if (!code.isEmpty())
        window->setCode(code);
    if (m_role == Role::Today)
        window->offerStockDays([this](const QString& followed) { openStockDaysWindow(followed); });
    openLiveWindow(window);
    return window;
}

TopTenWindow* MainWindow::openTopTenWindow() {
    auto* window = new TopTenWindow(m_ctx, m_results, [this](const QString& code) { openStockWindow(code); });
    restorePlace(kTopTenKey, window);
    // Its place is kept when it closes, for the next one.
    window->installEventFilter(this);
    openLiveWindow(window);
    return window;
}

WatchListWindow* MainWindow::openWatchListWindow() {
    if (!m_watchListWindow) {
        m_watchListWindow = new WatchListWindow(
            m_ctx, *m_watchList, *m_notifier, [this](const QString& code) { openStockWindow(code); },
            [this] { return m_dayIndex->stocks(); });
        m_watchListWindow->setAttribute(Qt::WA_DeleteOnClose);
        addCloseShortcut(m_watchListWindow);
        if (m_role == Role::Today)
            m_watchListWindow->offerStockDays([this](const QString& code) { openStockDaysWindow(code); },
                                              m_ctx.folder.archiveFolder());
        markReplayTitle(m_watchListWindow);
        restorePlace(kWatchListKey, m_watchListWindow);
        m_watchListWindow->installEventFilter(this);
    }
    m_watchListWindow->show();
    m_watchListWindow->raise();
    m_watchListWindow->activateWindow();
    return m_watchListWindow;
}

StockDaysWindow* MainWindow::openStockDaysWindow(const QString& code) {
    if (code.size() != 6) {
        m_ctx.messages.show(QStringLiteral("종목코드 6자리를 입력해 주십시오."));
        return nullptr;
    }
    auto* window = new StockDaysWindow(
        m_ctx, m_ctx.folder.archiveFolder(), code,
        [this](const QString& stock, const QDate& day, int minute) { openStockReplay(stock, day, minute); });
    openLiveWindow(window);
    return window;
}

void MainWindow::openStockReplay(const QString& code, const QDate& day, int minute) {
    ReplayChoice choice;
    choice.day = day;
    choice.start = QTime(minute / 100, minute % 100);
    choice.archiveFolder = m_ctx.folder.archiveFolder();
    openReplay(choice)->window().openStockWindow({})->follow(code);
}

void MainWindow::addBar(QWidget* bar) {
    layout()->addWidget(bar);
    resize(width(), height() + bar->height());
    bar->show();
}

void MainWindow::openReplayDialog() {
    auto* dialog = new ReplayDialog(m_ctx, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { guarded(m_ctx.messages, [&] { openReplay(dialog->choice()); }); });
    dialog->open();
}

void MainWindow::openArchiveSettings() {
    auto* dialog = new ArchiveSettingsDialog(m_keepChoice, m_ctx.folder.archiveFolder(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        guarded(m_ctx.messages, [&] {
            const KeepChoice choice = dialog->choice();
            choice.write(m_ctx.folder.settingsFile());
            followKeepChoice(choice);
        });
    });
    dialog->open();
}

void MainWindow::followKeepChoice(const KeepChoice& choice) {
    if (!choice.keep && m_keeper->isKeeping())
        m_keeper->stop();
    // Turned on, or fewer days: the oldest go now.
    if (choice.keep && (!m_keeper->isKeeping() || choice.days != m_keepChoice.days))
        m_keeper->start(choice.days);
    m_keepChoice = choice;
}

ReplaySession* MainWindow::openReplay(const ReplayChoice& choice) {
    auto* replay = new ReplaySession(m_ctx, choice, this);
    m_replays.append(replay);
    return replay;
}

QList<ReplaySession*> MainWindow::replays() const {
    QList<ReplaySession*> open;
    for (const QPointer<ReplaySession>& replay : m_replays) {
        if (replay)
            open.append(replay);
    }
    return open;
}

QList<QWidget*> MainWindow::liveWindows() const {
    QList<QWidget*> open;
    for (const QPointer<QWidget>& w : m_liveWindows) {
        if (w)
            open.append(w);
    }
    return open;
}

void MainWindow::onBuyCellSelected(int column, int row) {
    if (row == 0) {
        sortRowsDescending(m_buy, column);
        m_ui->buyGrid->refresh();
    }
}

void MainWindow::onSellCellSelected(int column, int row) {
    if (row == 0) {
        sortRowsDescending(m_sell, column);
        m_ui->sellGrid->refresh();
    }
}

void MainWindow::onResultCellSelected(int column, int row) {
    m_selectedResultRow = row;
    if (row == 0) {
        sortRowsDescending(m_results.grid(), column);
        m_ui->resultGrid->refresh();
    }
}

void MainWindow::openStockOfSelectedRow() {
    const QString code = m_results.grid().cell(0, m_selectedResultRow);
    if (code.isEmpty())
        return;
    openStockWindow(code);
}

void MainWindow::checkAutoRun() {
    if (!isAutoMode())
        return;
    const std::shared_ptr<AutoRunGate> gate = m_auto;
    const Clock* clock = &m_ctx.clock;
    const QString folder = m_ctx.folder.dataFolder();
    m_pool.start([this, gate, clock, folder] {
        prepareThreadForCrashReport();
        if (gate->closed())
            return;
        const QDateTime now = clock->now();
        if (gate->hasRun(now))
            return;
        const QString stem = slotStem(now);
        const QDir dir(folder);
        if (!QFileInfo::exists(dir.filePath(buyFileName(stem))) ||
            !QFileInfo::exists(dir.filePath(sellFileName(stem))))
            return;
        if (!gate->claim())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, gate, now] {
                // A file of the minute just came and is being read: the run
                // waits for the read rather than reading it again, and comes
                // with it.
                if (isMinuteBeingRead(slotStem(now))) {
                    m_deferredMinute = now;
                    gate->release();
                    return;
                }
                if (gate->confirm(now))
                    guarded(m_ctx.messages, [&] { autoRun(now); });
            },
            Qt::BlockingQueuedConnection);
    });
}

void MainWindow::autoRun(const QDateTime& minute) {
    // The minute the task found both files for, not a fresh reading of the
    // clock that may already be in the next minute.
    m_ui->buyPicker->setDateTime(pickerValue(minute));
    // The picker may have shown this minute already as its starting value.
    m_auto->setPicker(minute);
    setBuySide();
    loadBuySide();
    m_ui->sellPicker->setDateTime(pickerValue(minute));
    setSellSide();
    loadSellSide();
    buildResult();
    m_results.markChanged();
}

void MainWindow::repaintGrids() {
    m_ui->buyGrid->viewport()->update();
    m_ui->sellGrid->viewport()->update();
    m_ui->resultGrid->viewport()->update();
}

void MainWindow::clearDataFolder() {
    // The index's reads end first: a file being read would stay behind on Windows.
    m_dayIndex->waitForIdle();
    QStringList files;
    listFolderFiles(m_ctx.folder.dataFolder(), files);
    for (const QString& path : std::as_const(files))
        QFile::remove(path);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stockWindowsReopened)
        return;
    m_stockWindowsReopened = true;
    // Its frame is known once it shows: all of it goes on the screen.
    bringOnScreen(this);
    // The single-stock windows open with the codes they followed; the member
    // starts each query.
    for (const StockWindowPlace& place : m_layout.stockWindows()) {
        StockWindow* window = openStockWindow(place.code);
        window->showChart(place.chart);
        putWhereLeft(window, place.frame, place.size.isValid() ? std::optional(place.size) : std::nullopt);
        setMemberColumnWidths(*window, place.columns);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        if (auto* window = qobject_cast<TopTenWindow*>(watched))
            keepPlace(kTopTenKey, *window);
        else if (auto* window = qobject_cast<WatchListWindow*>(watched))
            keepPlace(kWatchListKey, *window);
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::saveLayout() {
    keepPlace(kMainKey, *this);
    QList<StockWindowPlace> stockWindows;
    for (QWidget* window : liveWindows()) {
        if (auto* stock = qobject_cast<StockWindow*>(window))
            stockWindows.append({stock->frameGeometry(), stock->followedCode(), stock->isChartShown(),
                                 memberColumnWidthsOf(*stock), stock->size()});
        else if (qobject_cast<TopTenWindow*>(window))
            keepPlace(kTopTenKey, *window);
    }
    m_layout.setStockWindows(stockWindows);
    if (m_watchListWindow)
        keepPlace(kWatchListKey, *m_watchListWindow);
    // A damaged file is left as it is.
    m_layout.write(m_ctx.folder.layoutFile());
}

void MainWindow::keepPlace(const QString& key, const QWidget& window) {
    m_layout.setPlace(key, window.frameGeometry());
    m_layout.setSize(key, window.size());
    m_layout.setColumns(key, memberColumnWidthsOf(window));
}

void MainWindow::restorePlace(const QString& key, QWidget* window) const {
    putWhereLeft(window, m_layout.place(key), m_layout.size(key));
    setMemberColumnWidths(*window, m_layout.columns(key));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A replay's places and folder are its own, gone with it.
    if (m_role == Role::Today) {
        saveLayout();
        // The files handed to the archive are read before they go.
        m_arrivals->waitForIdle();
        m_keeper->waitForIdle();
        clearDataFolder();
        QCoreApplication::quit();
    }
    event->accept();
    emit closed();
}

} // namespace vantorel
