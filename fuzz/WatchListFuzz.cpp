// The watch list's file: whatever it holds, a list the reader accepts keeps
// the list's limits, is saved to a file that reads back as the same list, and
// that saved form is the reader's fixed point. A file it refuses says why and
// is never written over.

#include "FuzzSupport.h"
#include "watch/WatchRules.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

using namespace vantorel;

namespace {

// The limits any accepted list keeps: how many stocks, valid codes each listed once, how many
// rules a stock, and a value each rule's kind takes.
void checkLimits(const QList<WatchedStock>& stocks) {
    fuzz::check(stocks.size() <= kMostWatchedStocks, "at most the most watched stocks");
    QSet<QString> codes;
    for (const WatchedStock& stock : stocks) {
        fuzz::check(isStockCode(stock.code), "an accepted code is a stock code", stock.code);
        fuzz::check(!codes.contains(stock.code), "an accepted code is there once", stock.code);
        codes.insert(stock.code);
        fuzz::check(stock.rules.size() <= kMostRulesPerStock, "at most the most rules a stock", stock.code);
        for (const WatchRule& rule : stock.rules)
            fuzz::check(isRuleValue(rule.kind, rule.value), "an accepted rule has a value it takes",
                        describeRule(rule));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8* data, size_t size) {
    fuzz::ensureApplication();
    // One folder for the whole run; each input writes the same file over.
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("watchlist.json"));
    const QByteArray input = fuzz::bytes(data, size);
    fuzz::writeFile(path, input);

    QString error;
    const std::optional<QList<WatchedStock>> parsed = parseWatchList(input, &error);
    QString fileError;
    // Reading through the file must agree with parsing the bytes, refusals included.
    const std::optional<QList<WatchedStock>> read = readWatchListFile(path, &fileError);
    fuzz::check(read == parsed, "the file reads as its bytes parse");

    WatchListFile file(path);
    const QList<WatchedStock> loaded = file.load();
    if (!parsed) {
        fuzz::check(!error.isEmpty() && !fileError.isEmpty(), "a refused list says why");
        fuzz::check(loaded.isEmpty() && !file.problem().isEmpty(),
                    "a refused file loads as no list, with why");
        // Even a plain list of one stock with no rules must be refused while the file on disk is
        // one the reader refused.
        fuzz::check(!file.save({{QStringLiteral("005930"), {}}}), "a refused file is not saved over");
        fuzz::check(fuzz::fileContents(path) == input, "a refused file is left as it was");
        return 0;
    }

    checkLimits(*parsed);
    fuzz::check(loaded == *parsed && file.problem().isEmpty(), "an accepted file loads as its list");
    // Writing, parsing and writing again must give the same list and the same bytes.
    const QByteArray json = watchListJson(*parsed);
    QString againError;
    const std::optional<QList<WatchedStock>> again = parseWatchList(json, &againError);
    fuzz::check(again == parsed, "the written list reads back as the same list", againError);
    fuzz::check(watchListJson(*again) == json, "the written form writes again the same");
    // A save writes exactly the text watchListJson gives.
    fuzz::check(file.save(*parsed) && fuzz::fileContents(path) == json,
                "an accepted file is saved as its list");
    return 0;
}
