/*
 * Runs the days command: it reads up to --last kept days of one stock's per-minute buy and sell
 * counts from the archive and prints each day as a line or a JSON object. It can then render the
 * heat-map picture of those days to a PNG file. Counts equal to StockDaySeries::kNoFile appear as
 * - in text and as null in JSON. Without flags it reads 250 days from the program folder's
 * archive; skipped days go to standard error, and once the arguments pass, only a failed picture
 * write gives exit code 1.
 */
#include "Days.h"

#include "Common.h"
#include "Output.h"
#include "common/ProgramFolder.h"
#include "live/HeatMapPicture.h"
#include "live/StockDays.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QPainter>
#include <QSaveFile>

namespace vantorel::cli {

namespace {

// Beyond this many days the picture's rows would be thinner than a pixel.
constexpr int kMostDays = 1000;

int bad(const QString& text) {
    err(QStringLiteral("vantorel-cli days: ") + text);
    err(QStringLiteral(
        "usage: vantorel-cli days [--json] --code CODE [--last N] [--png FILE] [--archive DIR]"));
    return 1;
}

// kNoFile becomes null, so a minute without a file stays distinct from a count of 0.
QJsonArray countsJson(const std::array<qint32, kKeptMinutes>& counts) {
    QJsonArray array;
    for (const qint32 count : counts)
        array.append(count == StockDaySeries::kNoFile ? QJsonValue() : QJsonValue(count));
    return array;
}

// For example, counts 3, no file and 0 give 3,-,0.
QString countsText(const std::array<qint32, kKeptMinutes>& counts) {
    QStringList texts;
    texts.reserve(kKeptMinutes);
    for (const qint32 count : counts)
        texts.append(count == StockDaySeries::kNoFile ? QStringLiteral("-") : QString::number(count));
    return texts.join(QLatin1Char(','));
}

// The picture the window's heat map paints, at a size that gives each day a
// few pixels; written aside and renamed.
QString writePicture(const StockDays& days, const QString& path) {
    // At least one row, so an empty list still paints; the height is 100 plus 6 per day, with the
    // per-day part held between 120 and 1200, so 10 days give 220 pixels and 250 days give 1300.
    const int rows = std::max<int>(days.size(), 1);
    QImage image(900, 100 + std::clamp(rows * 6, 120, 1200), QImage::Format_RGB32);
    {
        // The painter lives in its own scope so it has finished with the image before the image is
        // written.
        QPainter painter(&image);
        HeatMapPicture(image.size(), days, days.size()).paint(painter);
    }
    // QSaveFile only replaces the file on commit, so a failed write leaves an existing picture
    // untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QImageWriter writer(&file, "png");
    if (!writer.write(image))
        return writer.errorString();
    // An empty text means success.
    return file.commit() ? QString() : file.errorString();
}

} // namespace

int days(QStringList args, bool json) {
    QString code;
    QString lastText = QString::number(250);
    QString picturePath;
    QString folder = ProgramFolder::ofExecutable().archiveFolder();
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        QString* value = a == QLatin1String("--code")      ? &code
                         : a == QLatin1String("--last")    ? &lastText
                         : a == QLatin1String("--png")     ? &picturePath
                         : a == QLatin1String("--archive") ? &folder
                                                           : nullptr;
        if (!value)
            return bad(QStringLiteral("unknown argument ") + a);
        if (args.isEmpty())
            return bad(a + QStringLiteral(" wants a value"));
        *value = args.takeFirst();
    }
    // Only the length is checked here.
    if (code.size() != 6)
        return bad(QStringLiteral("--code wants a six-character stock code"));
    bool ok = false;
    const int last = lastText.toInt(&ok);
    if (!ok || last < 1 || last > kMostDays)
        return bad(QStringLiteral("--last wants a number of days from 1 to %1").arg(kMostDays));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return bad(QStringLiteral("--archive wants a folder that exists"));

    QStringList problems;
    const StockDays days = readStockDays(DayArchive(folder), code, last, &problems);
    for (const QString& problem : std::as_const(problems))
        err(QStringLiteral("skipped ") + problem);
    for (const StockDaySeries& series : days) {
        const QString date = series.date.toString(QStringLiteral("yyyyMMdd"));
        if (json)
            out(orderedJson({{QStringLiteral("date"), date},
                             {QStringLiteral("code"), series.code},
                             {QStringLiteral("name"), series.name},
                             {QStringLiteral("buy"), countsJson(series.buy)},
                             {QStringLiteral("sell"), countsJson(series.sell)}}));
        else
            out(QStringLiteral("%1 %2 buy %3 sell %4")
                    .arg(date, series.code, countsText(series.buy), countsText(series.sell)));
    }
    // The picture comes after printing, so the lines are out even when it fails.
    if (!picturePath.isEmpty()) {
        if (const QString why = writePicture(days, picturePath); !why.isEmpty()) {
            err(QStringLiteral("vantorel-cli days: cannot write %1: %2").arg(picturePath, why));
            return 1;
        }
    }
    return 0;
}

} // namespace vantorel::cli
