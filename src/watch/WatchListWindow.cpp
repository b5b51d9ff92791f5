/*
 * Shows one watch list in three grids (stocks, alerts, rule history over kept days) and a set of
 * rule boxes, and turns the member's edits into calls on the shared WatchList. The list's
 * stocksChanged and fed signals redraw the grids, so a change made through another window's list
 * on the same file shows here too. m_chosen names the stock whose rules the boxes show.
 * showStocks, showRules and showHistory run in that order, so a stock that has gone is dropped
 * from the choice before its boxes and history are drawn. The history is worked out off the window
 * thread and numbered by run, so a late result for older rules is dropped.
 */
#include "watch/WatchListWindow.h"

#include "ui_WatchListWindow.h"

#include "common/Guard.h"
#include "common/OffThread.h"
#include "common/StringGrid.h"
#include "common/WindowStyle.h"
#include "live/StockCompleter.h"
#include "live/StockDays.h"
#include "watch/AlertNotifier.h"
#include "watch/WatchList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace vantorel {

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 700;

// The rules' boxes: one per kind, with its value field where the kind has a value.
struct RuleBox {
    WatchRule::Kind kind;
    QCheckBox* box;
    QSpinBox* field;
};

// Built fresh on each call from the form's widgets. The order here is the order in which
// applyRules appends newly ticked kinds. The two top-ten kinds have no value field, so their rules
// keep the value 0 that isRuleValue requires.
QList<RuleBox> ruleBoxes(const Ui::WatchListWindow& ui) {
    return {{WatchRule::Kind::TopTenBuy, ui.topTenBuyBox, nullptr},
            {WatchRule::Kind::TopTenSell, ui.topTenSellBox, nullptr},
            {WatchRule::Kind::SumUp, ui.sumUpBox, ui.sumUpField},
            {WatchRule::Kind::SumDown, ui.sumDownBox, ui.sumDownField},
            {WatchRule::Kind::Jump, ui.jumpBox, ui.jumpField}};
}

} // namespace

WatchListWindow::WatchListWindow(AppContext& context, WatchList& list, AlertNotifier& notifier,
                                 StockOpener openStock, StockSource stocks, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::WatchListWindow>())
    , m_ctx(context)
    , m_list(list)
    , m_notifier(notifier)
    , m_openStock(std::move(openStock))
    , m_historyTimer(new QTimer(this)) {
    // Designer gives fonts in points; the form is laid out for 12 px text.
    QFont font(QStringLiteral("Segoe UI"));
    // Set before setupUi so the form's widgets inherit the pixel size.
    font.setPixelSize(12);
    setFont(font);
    m_ui->setupUi(this);
    makeResizableWindow(this, QSize(kWidth, kHeight));

    // Column counts match the headings written by showStocks (four) and showLog (six). Row 0 of
    // every grid is the heading row, which is why the row handlers below ignore row 0.
    m_stockRows.setColumnCount(4);
    m_logRows.setColumnCount(6);
    m_ui->stockGrid->setGrid(m_stockRows);
    m_ui->stockGrid->setColumnWidths({64, 110, 80, 268});
    m_ui->logGrid->setGrid(m_logRows);
    m_ui->logGrid->setColumnWidths({44, 64, 110, 150, 70, 70});
    // The date is read from the context's clock each time a grid is exported, not once at
    // creation, as a yyyyMMdd stamp.
    const auto today = [this] { return m_ctx.clock.now().toString(QStringLiteral("yyyyMMdd")); };
    m_ui->stockGrid->setExportName([today] { return exportName({QStringLiteral("관심종목"), today()}); });
    m_ui->logGrid->setExportName([today] { return exportName({QStringLiteral("알림기록"), today()}); });
    m_ui->historyGrid->setGrid(m_historyRows);
    m_ui->historyGrid->setColumnWidths({240, 120, 150});
    m_ui->historyGrid->setExportName([today] { return exportName({QStringLiteral("지난날알림"), today()}); });
    for (StringGrid* grid : {m_ui->stockGrid, m_ui->historyGrid, m_ui->logGrid}) {
        grid->setHeadingRowFixed();
        grid->setMessages(m_ctx.messages);
    }
    m_ui->soundBox->setChecked(m_notifier.sound());
    attachStockCompleter(m_ui->codeField, std::move(stocks));

    Messages& messages = m_ctx.messages;
    connectGuarded(m_ui->addButton, &QPushButton::clicked, this, messages, &WatchListWindow::addStock);
    connectGuarded(m_ui->codeField, &QLineEdit::returnPressed, this, messages, &WatchListWindow::addStock);
    connectGuarded(m_ui->removeButton, &QPushButton::clicked, this, messages, &WatchListWindow::removeStock);
    connectGuarded(m_ui->stockGrid, &StringGrid::cellSelected, this, messages,
                   &WatchListWindow::onStockSelected);
    // The log grid only remembers the selected row. Its double-click handler opens the code in
    // column 1, because column 0 of the log is the time.
    connect(m_ui->logGrid, &StringGrid::cellSelected, this, [this](int, int row) { m_selectedLogRow = row; });
    // A double-click uses the last selected row, not the clicked position. Column 0 holds the code
    // in the stock grid.
    connect(m_ui->stockGrid, &StringGrid::cellDoubleClicked, this, [this] {
        guarded(m_ctx.messages, [this] { openStockOfRow(m_stockRows, m_selectedStockRow, 0); });
    });
    connect(m_ui->logGrid, &StringGrid::cellDoubleClicked, this,
            [this] { guarded(m_ctx.messages, [this] { openStockOfRow(m_logRows, m_selectedLogRow, 1); }); });
    // Ticking a box and changing a value both rebuild the chosen stock's rules through applyRules.
    // The changes that showRules makes itself are ignored there through m_showing.
    for (const RuleBox& rule : ruleBoxes(*m_ui)) {
        connectGuarded(rule.box, &QCheckBox::toggled, this, messages, &WatchListWindow::applyRules);
        if (rule.field)
            connectGuarded(rule.field, &QSpinBox::valueChanged, this, messages, &WatchListWindow::applyRules);
    }
    // The box writes straight to the notifier, whose setting was read once when the box was first
    // set.
    connect(m_ui->soundBox, &QCheckBox::toggled, this, [this](bool on) { m_notifier.setSound(on); });
    // A value being typed changes the rules at each key: try them once it rests.
    m_historyTimer->setSingleShot(true);
    m_historyTimer->setInterval(300);
    // The stocksChanged handler below restarts this timer at each change. A value typed as several
    // keys therefore starts one run, 300 ms after the last key.
    connectGuarded(m_historyTimer, &QTimer::timeout, this, messages, &WatchListWindow::tryKeptDays);
    // History is run again only once offerStockDays has given an archive folder.
    connect(&m_list, &WatchList::stocksChanged, this, [this] {
        showStocks();
        showStatus();
        if (!m_archiveFolder.isEmpty())
            m_historyTimer->start();
    });
    // A new result changes the name and 매수합 columns, which are read from the engine, and adds to
    // the log.
    connect(&m_list, &WatchList::fed, this, [this] {
        showStocks();
        showLog();
    });

    showStocks();
    showLog();
    showStatus();
}

WatchListWindow::~WatchListWindow() {
    // Hiding the window makes its grids read their tables one last time: do it
    // while the tables still exist, not in QWidget's destructor after they are gone.
    hide();
}

void WatchListWindow::offerStockDays(StockOpener open, const QString& archiveFolder) {
    // Row 0 is the heading, so a right-click there opens nothing. The opener used is the one given
    // here, not the double-click one.
    m_ui->stockGrid->addMenuItem(QStringLiteral("지난 날"), [this, open = std::move(open)](int row) {
        const QString code = row >= 1 ? m_stockRows.cell(0, row) : QString();
        if (!code.isEmpty())
            open(code);
    });
    // Running once right after the folder is set fills the history at once, without waiting for a
    // rule change.
    m_archiveFolder = archiveFolder;
    tryKeptDays();
}

bool WatchListWindow::isTryingKeptDays() const {
    // True until the latest run's result has been shown: either the timer is still pending, or a
    // run newer than the shown one has been started.
    return m_historyTimer->isActive() || m_historyShown != m_historyAsked;
}

void WatchListWindow::tryKeptDays() {
    // Each call takes a new run number. Example: runs 1 and 2 are asked in quick succession; run
    // 1's result arrives after run 2 was asked and is dropped, so isTryingKeptDays stays true
    // until run 2's result arrives.
    const int run = ++m_historyAsked;
    m_ui->historyLabel->setText(QStringLiteral("지난 날 알림: 계산 중…"));
    runOffThread<KeptDaysHistory>(
        this,
        [archive = DayArchive(m_archiveFolder), stocks = m_list.stocks()] {
            return vantorel::tryKeptDays(archive, stocks, {}, {});
        },
        [this, run](KeptDaysHistory history) {
            // Only the run of the rules as they stand now is shown.
            if (run != m_historyAsked)
                return;
            // Only from here does the shown run equal the asked one, so showHistory stops holding
            // back the rows.
            m_historyShown = run;
            m_history = std::move(history);
            showHistory();
        });
}

void WatchListWindow::showHistory() {
    m_historyRows.setRowCount(1);
    const QStringList headings{QStringLiteral("알림 조건"), QStringLiteral("알린 날"),
                               QStringLiteral("마지막")};
    for (int c = 0; c < headings.size(); ++c)
        m_historyRows.setCell(c, 0, headings[c]);
    const int at = m_list.indexOf(m_chosen);
    // value() gives an empty list for a code the result does not hold.
    const QList<RuleHistory> histories = m_history.rules.value(m_chosen);
    // While a run is pending, the rows stay empty, since the last result may belong to rules that
    // have since changed.
    if (at >= 0 && !isTryingKeptDays()) {
        const QList<WatchRule>& rules = m_list.stocks()[at].rules;
        // Rules and histories are paired by position, and the shorter list bounds the rows.
        for (int r = 0; r < rules.size() && r < histories.size(); ++r) {
            const RuleHistory& history = histories[r];
            // Example: a rule that alerted on 3 of 20 kept days shows "3일 / 20일" with its last day
            // and minute. A rule that never alerted shows "-".
            m_historyRows.appendRow({describeRule(rules[r]),
                                     QStringLiteral("%1일 / %2일").arg(history.days).arg(m_history.daysTried),
                                     history.days == 0
                                         ? QStringLiteral("-")
                                         : history.lastDay.toString(Qt::ISODate) + QLatin1Char(' ') +
                                               keptMinuteText(keptMinuteIndex(history.lastMinute))});
        }
    }
    m_ui->historyGrid->refresh();
    // Without an archive folder the label is left as it was.
    if (!isTryingKeptDays() && !m_archiveFolder.isEmpty())
        m_ui->historyLabel->setText(
            QStringLiteral("지난 날 알림: 보관된 %1일").arg(m_history.daysTried) +
            (m_history.problems.isEmpty()
                 ? QString()
                 : QStringLiteral(" (읽지 못한 날 %1일)").arg(m_history.problems.size())));
}

void WatchListWindow::addStock() {
    const QString code = m_ui->codeField->text().trimmed();
    // A refused code stays in the field as typed, and the reason goes to the status label.
    if (const QString why = m_list.add(code); !why.isEmpty()) {
        showStatus(why);
        return;
    }
    // The new stock is the one whose rules the member sets next.
    m_chosen = code;
    m_ui->codeField->clear();
    showStocks();
    showStatus();
}

void WatchListWindow::removeStock() {
    // Removal works on the chosen stock, not on the grid's current selection.
    if (m_chosen.isEmpty()) {
        showStatus(QStringLiteral("삭제할 종목을 목록에서 선택하세요"));
        return;
    }
    // The code is copied because m_chosen is cleared before the list changes; the redraw then
    // shows no stock as chosen.
    const QString code = m_chosen;
    m_chosen.clear();
    m_list.remove(code);
    showStocks();
    showStatus();
}

void WatchListWindow::onStockSelected(int, int row) {
    // Every click records the row for the double-click handler, the heading row included. Only a
    // stock row with a different code changes the choice and redraws the boxes.
    m_selectedStockRow = row;
    const QString code = m_stockRows.cell(0, row);
    if (row >= 1 && !code.isEmpty() && code != m_chosen) {
        m_chosen = code;
        showRules();
    }
}

void WatchListWindow::applyRules() {
    // showRules ticks boxes with m_showing set, and their toggled signals land here. Without this
    // guard, redrawing the boxes would write them back over the stored rules.
    if (m_showing || m_chosen.isEmpty())
        return;
    const int at = m_list.indexOf(m_chosen);
    // The chosen code may have left the list since it was chosen.
    if (at < 0)
        return;
    // Rules of a kind the boxes do not show more than once (from the file) stay
    // as they are unless the member unticks the kind.
    QList<WatchRule> rules = m_list.stocks()[at].rules;
    for (const RuleBox& box : ruleBoxes(*m_ui)) {
        // Only the first rule of a kind is tied to its box. Example: with rules [sum-up 100, jump
        // 5, sum-up 200] the box shows 100. Changing the field to 150 replaces only that rule, and
        // unticking sum-up removes both sum-up rules.
        const auto first =
            std::find_if(rules.begin(), rules.end(), [&](const WatchRule& r) { return r.kind == box.kind; });
        if (!box.box->isChecked())
            rules.removeIf([&](const WatchRule& r) { return r.kind == box.kind; });
        else if (first == rules.end())
            rules.append({box.kind, box.field ? qint32(box.field->value()) : 0});
        else if (box.field)
            first->value = box.field->value();
    }
    m_list.setRules(m_chosen, rules);
    showStatus();
}

void WatchListWindow::showStocks() {
    m_stockRows.setRowCount(1);
    const QStringList headings{QStringLiteral("종목코드"), QStringLiteral("종목명"), QStringLiteral("매수합"),
                               QStringLiteral("알림 조건")};
    for (int c = 0; c < headings.size(); ++c)
        m_stockRows.setCell(c, 0, headings[c]);
    // A chosen stock that is no longer in the list is dropped here, before the rows and boxes are
    // drawn.
    if (m_list.indexOf(m_chosen) < 0)
        m_chosen.clear();
    // After the redraw, the double-click row follows the chosen stock, or is 0 when none is
    // chosen. The first stock lands on row 1, below the heading.
    m_selectedStockRow = 0;
    const QLocale korean(QLocale::Korean);
    for (const WatchedStock& stock : m_list.stocks()) {
        QStringList rules;
        for (const WatchRule& rule : stock.rules)
            rules << describeRule(rule);
        // The name and 매수합 come from the engine's last result for the code, with Korean digit
        // grouping.
        m_stockRows.appendRow({stock.code, m_list.engine().lastName(stock.code),
                               korean.toString(m_list.engine().lastSum(stock.code)),
                               rules.join(QStringLiteral(", "))});
        if (stock.code == m_chosen)
            m_selectedStockRow = m_stockRows.rowCount() - 1;
    }
    m_ui->stockGrid->refresh();
    // The button is enabled whenever there are stocks, even before one is chosen; removeStock then
    // asks the member to choose.
    m_ui->removeButton->setEnabled(!m_list.stocks().isEmpty());
    showRules();
}

void WatchListWindow::showRules() {
    const int at = m_list.indexOf(m_chosen);
    // With no chosen stock, the boxes are disabled and all unticked.
    m_ui->rulesGroup->setEnabled(at >= 0);
    m_ui->rulesGroup->setTitle(at >= 0 ? QStringLiteral("알림 조건: ") + m_chosen
                                       : QStringLiteral("알림 조건"));
    m_showing = true;
    for (const RuleBox& box : ruleBoxes(*m_ui)) {
        const WatchRule* first = nullptr;
        if (at >= 0) {
            for (const WatchRule& rule : m_list.stocks()[at].rules) {
                // Only the first rule of each kind is shown, matching what applyRules edits.
                if (rule.kind == box.kind && !first)
                    first = &rule;
            }
        }
        box.box->setChecked(first != nullptr);
        // Set even to the same value, the field would lose what the member is
        // typing in it (a lone "-", an emptied field) at each new result.
        if (box.field && first && box.field->value() != first->value)
            box.field->setValue(first->value);
    }
    m_showing = false;
    // The history grid follows the chosen stock, so it is redrawn together with the boxes.
    showHistory();
}

void WatchListWindow::showLog() {
    m_logRows.setRowCount(1);
    const QStringList headings{QStringLiteral("시각"),   QStringLiteral("종목코드"),
                               QStringLiteral("종목명"), QStringLiteral("알림 조건"),
                               QStringLiteral("매수합"), QStringLiteral("이전")};
    for (int c = 0; c < headings.size(); ++c)
        m_logRows.setCell(c, 0, headings[c]);
    // The newest alert on top, where the member looks first.
    const QLocale korean(QLocale::Korean);
    const QList<Alert>& log = m_list.log();
    // Walked from the end, so the last alert in the log lands on row 1, just under the heading.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        m_logRows.appendRow({minuteLabel(it->minute), it->code, it->name, describeRule(it->rule),
                             korean.toString(it->value), korean.toString(it->previous)});
    m_ui->logGrid->refresh();
}

void WatchListWindow::showStatus(const QString& text) {
    // The given message comes first, then the list's file problem if there is one. A call without
    // text clears an earlier message but keeps the problem in view.
    QStringList lines;
    if (!text.isEmpty())
        lines << text;
    if (!m_list.problem().isEmpty())
        lines << m_list.problem();
    m_ui->statusLabel->setText(lines.join(QLatin1Char('\n')));
}

void WatchListWindow::openStockOfRow(const TextGrid& grid, int row, int codeColumn) {
    const QString code = grid.cell(codeColumn, row);
    // The heading row and empty cells open nothing. codeColumn is 0 for the stock grid and 1 for
    // the log grid.
    if (row < 1 || code.isEmpty())
        return;
    m_openStock(code);
}

} // namespace vantorel
