// The days kept: any snapshot file comes back byte for byte with its stocks'
// counts in the index (mode 0); any bytes in place of a kept day's index or
// data are refused or read within bounds, never a crash (modes 1 and 2).

#include "Envelope.h"
#include "FuzzSupport.h"
#include "archive/DayArchive.h"
#include "archive/DayArchiveWriter.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace vantorel;

namespace {

const QDate kDay(2024, 11, 27);

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    fuzz::check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "test file written");
    file.write(bytes);
}

// Every reader of the day, each bounded: what they give is a kept file or a
// series with counts of at least kNoFile.
void readEverything(const DayArchive& archive) {
    (void)archive.keptDays();
    if (const auto all = archive.daySeries(kDay)) {
        for (const StockDaySeries& s : *all)
            for (int m = 0; m < kKeptMinutes; ++m)
                fuzz::check(s.buy[m] >= StockDaySeries::kNoFile && s.sell[m] >= StockDaySeries::kNoFile,
                            "counts are kNoFile or more");
    }
    (void)archive.stockSeries(kDay, QStringLiteral("111111"));
    (void)archive.keptMinutes(kDay);
    archive.readDay(kDay, [](const KeptFile& file) {
        fuzz::check(file.bytes.size() <= kLongestSnapshotFile, "a kept file is bounded");
        return true;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8* data, size_t size) {
    fuzz::ensureApplication();
    const quint8 mode = fuzz::takeByte(data, size) % 3;
    const QByteArray input = fuzz::bytes(data, size);
    QTemporaryDir dir;
    const DayArchive archive(dir.path());
    auto writer = std::make_unique<DayArchiveWriter>(dir.path());
    QString why;
    const QByteArray minuteBefore = dataserver::encodeEnvelope("Time,Stock Code,Stock Name,Occurrences\r\n"
                                                               "090000,111111,가,3\r\n");
    fuzz::check(writer->add(QStringLiteral("B20241127_0900.dat"), minuteBefore, &why),
                "a plain file is kept");
    if (mode == 0) {
        // As raw bytes and as a payload the server would send.
        fuzz::check(writer->add(QStringLiteral("B20241127_0901.dat"), input, &why), "any file is kept", why);
        fuzz::check(
            writer->add(QStringLiteral("S20241127_0901.dat"), dataserver::encodeEnvelope(input), &why),
            "any payload is kept", why);
        QList<KeptFile> kept;
        fuzz::check(archive.readDay(kDay,
                                    [&](const KeptFile& file) {
                                        kept << file;
                                        return true;
                                    }),
                    "the day reads");
        fuzz::check(kept.size() == 3, "every file comes back");
        fuzz::check(kept[1].bytes == input, "the raw file comes back byte for byte");
        fuzz::check(kept[2].bytes == dataserver::encodeEnvelope(input), "the payload's file comes back");
        readEverything(archive);
        return 0;
    }
    writer.reset();
    const bool index = mode == 1;
    const QString damaged =
        QDir(dir.path()).filePath(index ? DayArchive::indexFileName(kDay) : DayArchive::dataFileName(kDay));
    writeFile(damaged, input);
    readEverything(archive);
    // The writer never writes over an index it cannot read.
    DayArchiveWriter next(dir.path());
    const bool added = next.add(QStringLiteral("S20241127_0902.dat"), minuteBefore, &why);
    if (index && !added) {
        QFile file(damaged);
        fuzz::check(file.open(QIODevice::ReadOnly) && file.readAll() == input,
                    "a damaged index stays as it was");
    }
    readEverything(archive);
    return 0;
}
