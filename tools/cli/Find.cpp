/*
 * Parses the find command's arguments, which are one --data folder and exactly one query. It asks
 * a DayIndex over that folder to update everything and waits until the index is idle. It then
 * passes the query and the index's stocks to findStocks, which returns at most kOffers results.
 * Each offer is printed as code and name, either tab-separated or as a JSON "offers" array.
 */
#include "Find.h"

#include "Common.h"
#include "Output.h"
#include "live/DayIndex.h"
#include "live/StockSearch.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace vantorel::cli {

namespace {

// Upper bound on the offers findStocks is asked to return.
constexpr int kOffers = 20;

int bad(const QString& text) {
    err(QStringLiteral("vantorel-cli find: ") + text);
    err(QStringLiteral("usage: vantorel-cli find [--json] --data DIR QUERY"));
    return 1;
}

} // namespace

int find(QStringList args, bool json) {
    QString folder;
    QStringList queries;
    // Any word not starting with "--" is taken as a query, so several queries are collected here
    // and rejected together below.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--data")) {
            if (args.isEmpty())
                return bad(QStringLiteral("--data wants a folder"));
            folder = args.takeFirst();
        } else if (a.startsWith(QLatin1String("--"))) {
            return bad(QStringLiteral("unknown argument ") + a);
        } else {
            queries << a;
        }
    }
    // The folder must be given and must already exist; nothing is created here.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return bad(QStringLiteral("--data wants a folder that exists"));
    if (queries.size() != 1)
        return bad(QStringLiteral("wants one QUERY"));

    DayIndex index(folder);
    // The index is updated and waited on before stocks() is read, so the search sees what the
    // folder holds now.
    index.updateAll();
    index.waitForIdle();
    const QList<StockEntry> offers = findStocks(queries[0], index.stocks(), kOffers);
    if (json) {
        QJsonArray array;
        for (const StockEntry& offer : offers)
            array.append(
                QJsonObject{{QStringLiteral("code"), offer.code}, {QStringLiteral("name"), offer.name}});
        out(orderedJson({{QStringLiteral("offers"), array}}));
    } else {
        for (const StockEntry& offer : offers)
            out(offer.code + QLatin1Char('\t') + offer.name);
    }
    return 0;
}

} // namespace vantorel::cli
