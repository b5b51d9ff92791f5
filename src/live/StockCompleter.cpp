#include "live/StockCompleter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>

namespace vantorel {

namespace {

constexpr int kCodeRole = Qt::UserRole + 1;

// Keys the offers' list handles itself: moving in it and closing it.
bool isListKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace

StockCompleter::StockCompleter(QLineEdit* field, std::function<QList<StockEntry>()> stocks)
    : QObject(field)
    , m_field(field)
    , m_stocks(std::move(stocks))
    , m_model(new QStandardItemModel(this))
    , m_completer(new QCompleter(m_model, this)) {
    setObjectName(QStringLiteral("stockCompleter"));
    // The offers are found here, not by the completer's own prefix match.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCompletionRole(kCodeRole);
    m_completer->setMaxVisibleItems(10);
    // Not QLineEdit::setCompleter: the field would complete from its own text
    // and put the offer's text in it while the member moves through the list.
    m_completer->setWidget(field);
    QAbstractItemView* list = m_completer->popup();
    list->setObjectName(QStringLiteral("stockOffers"));
    // Installed after the completer's own filter, so it sees the keys first.
    list->installEventFilter(this);
    field->installEventFilter(this);

    connect(field, &QLineEdit::textEdited, this, [this] {
        m_preedit.clear();
        offer();
    });
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, &StockCompleter::choose);
}

QAbstractItemView* StockCompleter::popup() const {
    return m_completer->popup();
}

void StockCompleter::offer() {
    QString query = m_field->text();
    query.insert(m_field->cursorPosition(), m_preedit);
    m_offers = findStocks(query, m_stocks ? m_stocks() : QList<StockEntry>{}, kOffers);
    m_model->clear();
    for (const StockEntry& stock : std::as_const(m_offers)) {
        auto* item = new QStandardItem(stock.code + QStringLiteral("  ") + stock.name);
        item->setData(stock.code, kCodeRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    QAbstractItemView* list = m_completer->popup();
    if (m_offers.isEmpty() || !m_field->hasFocus()) {
        list->hide();
        return;
    }
    // As wide as the offers, however narrow the field.
    const int width =
        list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth();
    m_completer->complete(QRect(0, 0, std::max(width, m_field->width()), m_field->height()));
    showWholeRows(list);
    // Nothing picked until the member moves to an offer: Enter on a typed code
    // still runs at once.
    list->setCurrentIndex({});
}

void StockCompleter::showWholeRows(QAbstractItemView* list) const {
    // The completer leaves room for a few pixels more, the top of the next offer.
    const int rows = std::min<int>(m_offers.size(), m_completer->maxVisibleItems());
    int height = rows * list->sizeHintForRow(0) + 2 * list->frameWidth();
    if (list->horizontalScrollBar()->isVisible())
        height += list->horizontalScrollBar()->sizeHint().height();
    QRect frame = list->geometry();
    // Above the field when there is no room below it: the bottom stays.
    if (frame.top() < m_field->mapToGlobal(QPoint(0, 0)).y())
        frame.setTop(frame.bottom() + 1 - height);
    else
        frame.setHeight(height);
    list->setGeometry(frame);
}

void StockCompleter::choose(const QString& code) {
    m_preedit.clear();
    m_field->setText(code);
    emit chosen(code);
}

bool StockCompleter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        if (event->type() == QEvent::InputMethod) {
            // The field shows the composition only once it has handled the
            // event; offer for it then.
            m_preedit = static_cast<QInputMethodEvent*>(event)->preeditString();
            QTimer::singleShot(0, this, [this] {
                if (m_field->hasFocus())
                    offer();
            });
        } else if (event->type() == QEvent::FocusOut && !m_completer->popup()->isVisible()) {
            m_preedit.clear();
        }
        return false;
    }
    QAbstractItemView* list = m_completer->popup();
    if (watched != list || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (isListKey(key->key()))
        return false;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && list->currentIndex().isValid())
        return false; // the completer chooses the offer
    // Everything else goes to the field as if the list were not there, through
    // the filters the field's window and key rules put on it (the completer
    // would hand it past them).
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab ||
        key->key() == Qt::Key_Backtab)
        list->hide();
    QCoreApplication::sendEvent(m_field, event);
    if (!m_field->hasFocus())
        list->hide();
    return true;
}

StockCompleter* attachStockCompleter(QLineEdit* field, std::function<QList<StockEntry>()> stocks) {
    return new StockCompleter(field, std::move(stocks));
}

} // namespace vantorel
