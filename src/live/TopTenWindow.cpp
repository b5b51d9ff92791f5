#include "live/TopTenWindow.h"

#include "ui_TopTenWindow.h"

#include "common/Guard.h"
#include "common/StringGrid.h"
#include "common/WindowStyle.h"
#include "comparison/Comparison.h"
#include "comparison/ResultTable.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace vantorel {

namespace {

constexpr int kWideWidth = 884;
// The designed window is 900 px wide with its 8 px borders; the narrow one 600.
constexpr int kNarrowWidth = 584;
constexpr int kHeight = 384;

// A small window with an arrow beside it: pointing out to widen, back in to narrow.
QIcon widthSwitchIcon(bool widen) {
    // The arrow's tip and base swap sides. Widening points it right, away from the window drawing
    // (tip 19, base 13); narrowing points it left, back toward it (tip 12, base 18).
    constexpr int kSide = 20;
    QPixmap picture(kSide, kSide);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(50, 50, 50);
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(1.5, 3.5, 9, 13));
    painter.fillRect(QRectF(1.5, 3.5, 9, 3), ink);
    const qreal tip = widen ? 19 : 12;
    const qreal base = widen ? 13 : 18;
    QPainterPath arrow;
    arrow.moveTo(tip, 10);
    arrow.lineTo(base, 5);
    arrow.lineTo(base, 15);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(220, 0, 0));
    painter.end();
    return QIcon(picture);
}

} // namespace

TopTenWindow::TopTenWindow(AppContext& context, const ResultTable& results, StockOpener openStock,
                           QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TopTenWindow>())
    , m_ctx(context)
    , m_results(results)
    , m_openStock(std::move(openStock))
    , m_refreshTimer(new QTimer(this)) {
    // Designer gives fonts in points; the form is laid out for 12 px text.
    QFont font(QStringLiteral("Segoe UI"));
    // Set before setupUi, so the form's widgets take the 12 px font.
    font.setPixelSize(12);
    setFont(font);
    m_ui->setupUi(this);
    makeResizableWindow(this, QSize(kWideWidth, kHeight));

    const QList<int> widths{56, 60, 54, 53, 47};
    m_ui->buyGrid->setGrid(m_lists.buy());
    m_ui->buyGrid->setColumnWidths(widths);
    m_ui->sellGrid->setGrid(m_lists.sell());
    m_ui->sellGrid->setColumnWidths(widths);
    // The rules read m_lists at paint time, so they show new codes against the codes saved at the
    // latest refresh.
    m_ui->buyGrid->setColourRule([this](int c, int r) { return m_lists.buyCellLook(c, r); });
    m_ui->sellGrid->setColourRule([this](int c, int r) { return m_lists.sellCellLook(c, r); });
    const QString arrived = QStringLiteral("지난 조회에 없던 종목");
    m_ui->buyGrid->setColourMeanings({{kRed, arrived}});
    m_ui->sellGrid->setColourMeanings({{kPureBlue, arrived}});
    m_ui->buyGrid->setMessages(m_ctx.messages);
    m_ui->buyGrid->setExportName([this] {
        // The export name carries the minute of the result the lists show; it is empty after a
        // condition change.
        return exportName({QStringLiteral("상위10"), QStringLiteral("매수"), m_shownStem});
    });
    m_ui->sellGrid->setExportName([this] {
        return exportName({QStringLiteral("상위10"), QStringLiteral("매도"), m_shownStem});
    });
    m_ui->sellGrid->setMessages(m_ctx.messages);

    m_refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    // Polling every 100 ms, but refresh returns at once unless something new was counted.
    m_refreshTimer->setInterval(100);

    Messages& messages = m_ctx.messages;
    connectGuarded(m_ui->queryButton, &QPushButton::clicked, this, messages, &TopTenWindow::startFollowing);
    connectGuarded(m_ui->widthButton, &QToolButton::clicked, this, messages, &TopTenWindow::toggleWidth);
    connectGuarded(m_ui->conditionBox, &QComboBox::currentIndexChanged, this, messages,
                   &TopTenWindow::onConditionChanged);
    connectGuarded(m_refreshTimer, &QTimer::timeout, this, messages, &TopTenWindow::refresh);
    connectGuarded(m_ui->buyGrid, &StringGrid::cellDoubleClicked, this, messages,
                   &TopTenWindow::openBuyStock);
    connectGuarded(m_ui->sellGrid, &StringGrid::cellDoubleClicked, this, messages,
                   &TopTenWindow::openSellStock);
    connectGuarded(m_ui->buyGrid, &StringGrid::cellSelected, this, messages,
                   &TopTenWindow::onBuyCellSelected);
    connectGuarded(m_ui->sellGrid, &StringGrid::cellSelected, this, messages,
                   &TopTenWindow::onSellCellSelected);

    showWidthIcon();
    move(10, 10);
    m_refreshTimer->start();
}

TopTenWindow::~TopTenWindow() = default;

void TopTenWindow::startFollowing() {
    m_following = true;
    // Zero makes the next tick refresh as soon as the result counter is above zero.
    m_seenResultCount = 0;
}

void TopTenWindow::onConditionChanged() {
    // The seen counter is left as it is, so the lists stay empty until the result counter moves
    // again. The remembered codes and balances are kept.
    m_lists.clearLists();
    m_shownStem.clear();
    m_ui->buyGrid->refresh();
    m_ui->sellGrid->refresh();
}

void TopTenWindow::refresh() {
    // Nothing is shown before 조회, or while the counter is unchanged.
    if (!m_following || m_results.count() == m_seenResultCount)
        return;
    // A table without stock rows is tried again at the next tick.
    if (!m_lists.refresh(m_results.grid(), m_ui->conditionBox->currentIndex(),
                         readCount(m_ui->riseThresholdField->text()),
                         readCount(m_ui->fallThresholdField->text())))
        return;
    m_ui->riseLog->setPlainText(m_lists.buyLines().join(QLatin1Char('\n')));
    m_ui->fallLog->setPlainText(m_lists.sellLines().join(QLatin1Char('\n')));
    m_ui->buyGrid->refresh();
    m_ui->sellGrid->refresh();
    // The counter and stem are updated only after a successful refresh, so a failed one is retried
    // at the next tick.
    m_seenResultCount = m_results.count();
    m_shownStem = m_results.stem();
}

void TopTenWindow::onBuyCellSelected(int, int row) {
    m_selectedBuyRow = row;
}

void TopTenWindow::onSellCellSelected(int, int row) {
    m_selectedSellRow = row;
}

void TopTenWindow::openStockOfRow(const TextGrid& list, int row) {
    const QString code = list.cell(0, row);
    // Row 0 is the heading, and it is also the row recorded before any cell is selected; both are
    // ignored, like an empty code.
    if (row < 1 || code.isEmpty())
        return;
    m_openStock(code);
}

void TopTenWindow::openBuyStock() {
    openStockOfRow(m_lists.buy(), m_selectedBuyRow);
}

void TopTenWindow::openSellStock() {
    openStockOfRow(m_lists.sell(), m_selectedSellRow);
}

void TopTenWindow::toggleWidth() {
    // The changes' panel's strip is taken away, or added again.
    // Measured first: a window that shows grows to its new least width at
    // once; the least width is taken anew before the window shrinks.
    const bool narrow = !m_ui->changePanel->isHidden();
    const int before = width();
    m_ui->changePanel->setVisible(!narrow);
    // Activated before resizing, so the layout's least width reflects the panel's new visibility.
    layout()->activate();
    // The two widths differ by 300 px, so the window shrinks or grows by that from its current
    // width, whatever size the member gave it.
    resize(before + (narrow ? kNarrowWidth - kWideWidth : kWideWidth - kNarrowWidth), height());
    if (isVisible())
        bringOnScreen(this);
    showWidthIcon();
}

void TopTenWindow::showWidthIcon() {
    // While the panel is hidden, the icon offers to widen.
    m_ui->widthButton->setIcon(widthSwitchIcon(m_ui->changePanel->isHidden()));
}

void TopTenWindow::closeEvent(QCloseEvent* event) {
    // Stopped so no tick refreshes a closed window.
    m_refreshTimer->stop();
    event->accept();
}

} // namespace vantorel
