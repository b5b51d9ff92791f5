#pragma once

#include "live/StockSearch.h"

#include <QObject>
#include <QString>

#include <functional>

class QAbstractItemView;
class QCompleter;
class QLineEdit;
class QStandardItemModel;

namespace vantorel {

// Offers the day's stocks under a code field as the member types (findStocks:
// code, name, Hangul initials); choosing one puts its code in the field.
// Keys typed while the offers show reach the field through its own event
// filters, and Enter with no offer picked does what it does without offers.
class StockCompleter : public QObject {
    Q_OBJECT
public:
    // Offers shown at most.
    static constexpr int kOffers = 20;

    // `stocks` gives the day's stocks each time the member types. The
    // completer belongs to the field.
    StockCompleter(QLineEdit* field, std::function<QList<StockEntry>()> stocks);

    // The list the offers show in.
    QAbstractItemView* popup() const;
    // The offers for what the field holds now, as shown.
    QList<StockEntry> offers() const { return m_offers; }

signals:
    // The member chose the stock with this code, which is now in the field.
    void chosen(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void offer();
    // The list as tall as its visible offers, whole.
    void showWholeRows(QAbstractItemView* list) const;
    void choose(const QString& code);

    QLineEdit* m_field;
    std::function<QList<StockEntry>()> m_stocks;
    QStandardItemModel* m_model;
    QCompleter* m_completer;
    QList<StockEntry> m_offers;
    // What the input method is composing, not in the field's text yet.
    QString m_preedit;
};

// Installs a StockCompleter on the field.
StockCompleter* attachStockCompleter(QLineEdit* field, std::function<QList<StockEntry>()> stocks);

} // namespace vantorel
