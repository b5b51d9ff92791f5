/*
 * Tests keeping past days through the main window. A synthetic data server process whose clock
 * stands at 10:30 feeds a real TransferWindow; each fetchNextBuyMinute steps the buy picker one
 * minute and waits for the file in the data folder. The archive settings dialog turns keeping on
 * or off and saves a KeepChoice to the settings file. dataFiles and keptFiles read the data folder
 * and kDay's DayArchive into name-to-bytes maps, so the two compare byte for byte. openMain can be
 * run again after both windows are reset, which stands for the program's next start.
 */
#include "DataServerProcess.h"
#include "archive/ArchiveKeeper.h"
#include "archive/DayArchive.h"
#include "mainwindow/ArchiveSettingsDialog.h"
#include "mainwindow/MainWindow.h"
#include "snapshots/TransferWindow.h"
#include "support/Controls.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessages.h"
#include "support/SettableClock.h"
#include "support/Typing.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace vantorel {
namespace {

using test::control;
using test::waitUntil;

// The day shared by the settable clock and, through --now, the data server.
const QDate kDay(2025, 7, 1);

// Today's main window with a real transfer window against a synthetic data
// server whose clock stands at 10:30.
class DaysKeptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's clock is 10:15:20 on kDay, while the server's clock stands at 10:30.
        m_clock.set(QDateTime(kDay, QTime(10, 15, 20)));
        m_context = std::make_unique<AppContext>(
            AppContext{m_messages, m_clock, ProgramFolder(m_dir.path()),
                       Config{{}, QStringLiteral("127.0.0.1"), m_server.port()}});
        openMain();
    }
    void openMain() {
        m_main = std::make_unique<MainWindow>(*m_context);
        m_transfer = std::make_unique<TransferWindow>(*m_context);
        // The transfer window is attached before waiting for its connection; a failed ASSERT here
        // returns from openMain only.
        m_main->attachTransferWindow(m_transfer.get());
        ASSERT_TRUE(waitUntil([&] { return m_transfer->engine().isConnected(); }));
        m_main->show();
    }
    void click(const QObject& window, const char* button) {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }
    // The buy side's picker a minute on, then "Set": the file is fetched and stored.
    void fetchNextBuyMinute() {
        // One minute on from the picker's current value, so successive calls fetch successive
        // minutes.
        test::stepPickerPart(control<QDateTimeEdit>(*m_main, "buyPicker"), QDateTimeEdit::MinuteSection, 1);
        click(*m_main, "buySetButton");
        // After Set, the file field holds the name to wait for in the data folder.
        const QString name = control<QLineEdit>(*m_main, "buyFileField")->text();
        ASSERT_TRUE(waitUntil([&] {
            return QFile::exists(QDir(m_context->folder.dataFolder()).filePath(name));
        })) << name.toStdString();
    }
    std::map<QString, QByteArray> dataFiles() const {
        std::map<QString, QByteArray> files;
        const QDir data(m_context->folder.dataFolder());
        for (const QString& name : data.entryList(QDir::Files)) {
            QFile f(data.filePath(name));
            // A file that cannot be opened is left out of the map.
            if (f.open(QIODevice::ReadOnly))
                files[name] = f.readAll();
        }
        return files;
    }
    std::map<QString, QByteArray> keptFiles() const {
        std::map<QString, QByteArray> files;
        DayArchive(m_context->folder.archiveFolder()).readDay(kDay, [&](const KeptFile& file) {
            files[file.name] = file.bytes;
            return true;
        });
        return files;
    }

    // Declared first, so the server starts before SetUp reads its port and stops only after both
    // windows are gone.
    dataserver::DataServerProcess m_server{{QStringLiteral("--synthetic"), QStringLiteral("--stocks"),
                                            QStringLiteral("40"), QStringLiteral("--now"),
                                            QStringLiteral("2025-07-01T10:30:00")}};
    QTemporaryDir m_dir;
    test::RecordingMessages m_messages;
    test::SettableClock m_clock;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<TransferWindow> m_transfer;
};

// Off until the member turns it on; then each file stored is kept as it
// comes (those of the day already stored too), and the close still clears
// the data folder while the archive keeps them, byte for byte.
TEST_F(DaysKeptTest, TheMemberTurnsKeepingOnAndEachStoredFileIsKept) {
    fetchNextBuyMinute();
    // Given 200 ms, nothing is kept and the archive folder is not even made while keeping is off.
    test::spin(200);
    EXPECT_FALSE(m_main->archiveKeeper()->isKeeping());
    EXPECT_FALSE(QFileInfo::exists(m_context->folder.archiveFolder()));

    click(*m_main, "archiveSettingsButton");
    auto* dialog = m_main->findChild<ArchiveSettingsDialog*>();
    ASSERT_TRUE(dialog && waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("지난 날 보관"));
    auto* keepBox = control<QCheckBox>(*dialog, "keepBox");
    auto* days = control<QSpinBox>(*dialog, "keepDaysField");
    EXPECT_EQ(keepBox->text(), QStringLiteral("지난 날 보관"));
    EXPECT_FALSE(keepBox->isChecked());
    // The default is 250 days, and the field is disabled while the box is unchecked.
    EXPECT_EQ(days->value(), 250);
    EXPECT_FALSE(days->isEnabled());
    // Clicked at x = 6, half the height down, where the box's indicator sits.
    QTest::mouseClick(keepBox, Qt::LeftButton, {}, QPoint(6, keepBox->height() / 2));
    EXPECT_TRUE(days->isEnabled());
    test::retypeText(days, QStringLiteral("30"));
    click(*dialog, "saveButton");

    // Read back from the settings file, not from the dialog.
    const KeepChoice saved = KeepChoice::read(m_context->folder.settingsFile());
    EXPECT_TRUE(saved.keep);
    EXPECT_EQ(saved.days, 30);
    EXPECT_TRUE(m_main->archiveKeeper()->isKeeping());
    // The minute stored before is kept; the next ones as they are stored.
    fetchNextBuyMinute();
    fetchNextBuyMinute();
    // Three files: the minute stored before keeping was on, plus the two fetched after.
    ASSERT_TRUE(waitUntil([&] { return keptFiles().size() == 3; })) << keptFiles().size();
    // 09:01 to 09:03 on the buy side, no sell file.
    const std::optional<QList<StockDaySeries>> stocks =
        DayArchive(m_context->folder.archiveFolder()).daySeries(kDay);
    ASSERT_TRUE(stocks && !stocks->isEmpty());
    // Buy slots 1 to 3 hold values, slot 3 not below slot 1; slots 0 and 4 have no file, nor does
    // sell slot 1.
    for (const StockDaySeries& stock : *stocks) {
        EXPECT_EQ(stock.buy[0], StockDaySeries::kNoFile);
        EXPECT_GE(stock.buy[3], stock.buy[1]);
        EXPECT_GE(stock.buy[1], 0);
        EXPECT_EQ(stock.buy[4], StockDaySeries::kNoFile);
        EXPECT_EQ(stock.sell[1], StockDaySeries::kNoFile);
    }
    const std::map<QString, QByteArray> stored = dataFiles();
    // The archive matches the data folder byte for byte.
    EXPECT_EQ(keptFiles(), stored);

    // Closing empties the data folder, and the archive is unchanged.
    m_main->close();
    EXPECT_TRUE(dataFiles().empty());
    EXPECT_EQ(keptFiles(), stored);

    // The next start keeps on, as settings.ini says.
    m_main.reset();
    m_transfer.reset();
    openMain();
    EXPECT_TRUE(m_main->archiveKeeper()->isKeeping());
    // 09:01 to 09:03 again (the same bytes, kept once), then 09:04.
    for (int m = 1; m <= 4; ++m)
        fetchNextBuyMinute();
    ASSERT_TRUE(waitUntil([&] { return keptFiles().size() == 4; }));
    EXPECT_EQ(DayArchive(m_context->folder.archiveFolder()).keptDays().value(0).files, 4);
    // No message was shown to the member all along.
    EXPECT_TRUE(m_messages.shown.isEmpty()) << m_messages.shown.join(u'\n').toStdString();
}

// Turned off, nothing more is kept; what was kept stays.
TEST_F(DaysKeptTest, TurnedOffNothingMoreIsKept) {
    // Written before the reopen, so the next start reads keeping on with 5 days.
    KeepChoice{true, 5}.write(m_context->folder.settingsFile());
    m_main.reset();
    m_transfer.reset();
    openMain();
    fetchNextBuyMinute();
    ASSERT_TRUE(waitUntil([&] { return keptFiles().size() == 1; }));

    click(*m_main, "archiveSettingsButton");
    auto* dialog = m_main->findChild<ArchiveSettingsDialog*>();
    ASSERT_TRUE(dialog && waitUntil([&] { return dialog->isVisible(); }));
    auto* keepBox = control<QCheckBox>(*dialog, "keepBox");
    EXPECT_TRUE(keepBox->isChecked());
    EXPECT_EQ(control<QSpinBox>(*dialog, "keepDaysField")->value(), 5);
    // Unchecks the box, which was checked from the saved choice.
    QTest::mouseClick(keepBox, Qt::LeftButton, {}, QPoint(6, keepBox->height() / 2));
    click(*dialog, "saveButton");
    EXPECT_FALSE(KeepChoice::read(m_context->folder.settingsFile()).keep);
    EXPECT_FALSE(m_main->archiveKeeper()->isKeeping());

    fetchNextBuyMinute();
    // Given 300 ms, the file stored after turning off is not kept.
    test::spin(300);
    EXPECT_EQ(keptFiles().size(), 1u);
}

} // namespace
} // namespace vantorel
