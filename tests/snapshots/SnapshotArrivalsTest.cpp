/*
 * Tests SnapshotArrivals, which takes file names through add() and later emits fileRead with each
 * name and a shared SnapshotRead holding a state and text. The test writes one good snapshot and
 * one bad envelope into a temporary folder. It then hands over four names, one of them missing and
 * one repeated, and waits until every signal has come.
 */
#include "snapshots/SnapshotArrivals.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/Snapshots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vantorel {
namespace {

// Each file handed over is read once per hand-over and handed on in the order
// the files came, whatever became of it meanwhile.
TEST(SnapshotArrivals, HandsOnEachReadInTheOrderTheFilesCame) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("B20250701_0900.dat"), test::snapshotFile({"090000,111111,가,5"}));
    // These bytes are no valid UTF-8, so the read of this file is expected to fail.
    write(QStringLiteral("S20250701_0900.dat"), "QUJD\xFF\xFE");
    SnapshotArrivals arrivals(dir.path());
    QStringList order;
    QList<SnapshotRead::State> states;
    QStringList texts;
    QObject::connect(&arrivals, &SnapshotArrivals::fileRead,
                     [&](const QString& name, const std::shared_ptr<const SnapshotRead>& snapshot) {
                         order << name;
                         states << snapshot->state;
                         texts << snapshot->text;
                     });
    // The third name is never written, so its read is Absent; the last repeats the first and is
    // read again.
    const QStringList handed = {QStringLiteral("B20250701_0900.dat"), QStringLiteral("S20250701_0900.dat"),
                                QStringLiteral("B20250701_0901.dat"), QStringLiteral("B20250701_0900.dat")};
    for (const QString& name : handed)
        arrivals.add(name);
    // Checked straight after add(), before any wait, so the first read is still pending.
    EXPECT_TRUE(arrivals.isReading(QStringLiteral("B20250701_0900.dat")));
    // Reads finish asynchronously; this waits until all four signals have arrived.
    ASSERT_TRUE(test::waitUntil([&] { return order.size() == handed.size(); }));
    EXPECT_EQ(order, handed);
    EXPECT_EQ(states, (QList<SnapshotRead::State>{SnapshotRead::State::Loaded, SnapshotRead::State::Failed,
                                                  SnapshotRead::State::Absent, SnapshotRead::State::Loaded}));
    // The text holds the header line and then the one written row, each ending in CR LF.
    EXPECT_EQ(texts[0], QStringLiteral("Time,Stock Code,Stock Name,Occurrences\r\n090000,111111,가,5\r\n"));
    EXPECT_FALSE(arrivals.isReading(QStringLiteral("B20250701_0900.dat")));

    // A read done is handed on when asked to wait, not left in the queue.
    arrivals.add(QStringLiteral("S20250701_0900.dat"));
    // The pending read's signal must be emitted before this returns, with no event loop run here.
    arrivals.waitForIdle();
    EXPECT_EQ(order.size(), handed.size() + 1);
}

} // namespace
} // namespace vantorel
