#include "mainwindow/ReplaySession.h"

#include "common/Leftovers.h"
#include "watch/WatchList.h"

#include "archive/DayArchive.h"
#include "common/Error.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ReplayBar.h"
#include "snapshots/ReplayFeed.h"
#include "snapshots/SchedulerWindow.h"
#include "snapshots/TransferWindow.h"

#include <QDir>
#include <QFileInfo>

namespace vantorel {

namespace {

// The replay stops here: the day's last minute has begun, so its files come.
QDateTime dayEnd(const QDate& day) {
    return koreaTime(day, QTime(15, 20));
}

} // namespace

ReplaySession::ReplaySession(AppContext& live, const ReplayChoice& choice, QObject* parent)
    : QObject(parent)
    , m_folder(replayFolderTemplate(QDir::tempPath()))
    , m_replayClock(live.clock, koreaTime(choice.day, choice.start), choice.speed)
    , m_clock(m_replayClock, dayEnd(choice.day))
    , m_ctx{live.messages, m_clock, ProgramFolder(m_folder.path()), live.config, live.calendar} {
    // Without a folder of its own the replay would write beside the program.
    if (!m_folder.isValid() || !QDir().mkpath(m_ctx.folder.dataFolder()))
        throw Error(QStringLiteral("다시보기용 임시 폴더를 만들지 못했습니다: ") + m_folder.errorString());
    m_window = std::make_unique<MainWindow>(m_ctx, MainWindow::Role::Replay, live.folder.watchListFile());
    m_window->setWindowTitle(QStringLiteral("다시보기 ") + choice.day.toString(Qt::ISODate) +
                             QStringLiteral(" - ") + m_window->windowTitle());
    m_bar = new ReplayBar(m_replayClock, dayEnd(choice.day));
    m_window->addBar(m_bar);

    if (choice.archiveFolder.isEmpty()) {
        m_transfer = std::make_unique<TransferWindow>(m_ctx);
        m_window->attachTransferWindow(m_transfer.get());
        m_scheduler = std::make_unique<SchedulerWindow>(m_ctx, *m_transfer);
        tellOfADayWithoutFiles(choice.day);
    } else {
        MainWindow& window = *m_window;
        m_feed = std::make_unique<ReplayFeed>(
            m_clock, choice.archiveFolder, m_ctx.folder.dataFolder(),
            [&window](const QString& name) { window.fileArrived(name); },
            [bar = m_bar](const QString& text) { bar->showProblem(text); });
        // A day kept in the archive is taken out into the replay's own folder first.
        if (QFileInfo::exists(QDir(choice.archiveFolder).filePath(DayArchive::indexFileName(choice.day)))) {
            m_feed->setPreparation([archive = choice.archiveFolder, day = choice.day,
                                    kept = QDir(m_folder.path()).filePath(QStringLiteral("Kept"))](
                                       QStringList* problems) -> std::optional<QString> {
                if (DayArchive(archive).extractDay(day, kept, problems).isEmpty())
                    return std::nullopt;
                return kept;
            });
        }
        m_feed->start();
    }

    connect(m_window.get(), &MainWindow::closed, this, &QObject::deleteLater);
    // Beside today's window rather than over it.
    m_window->move(32, 32);
    m_window->show();
}

void ReplaySession::tellOfADayWithoutFiles(const QDate& day) {
    // A refusal before any file came means the server has nothing for the day
    // (a holiday); said once, not at every minute the scheduler asks again.
    connect(&m_transfer->engine(), &TransferEngine::replyHandled, m_bar,
            [this, day](const TransferReply& reply) {
                if (reply.outcome == TransferReply::Outcome::Stored)
                    m_dayHasFiles = true;
                if (reply.outcome != TransferReply::Outcome::ServerError || m_dayHasFiles || m_toldNoFiles)
                    return;
                m_toldNoFiles = true;
                m_bar->showProblem(QStringLiteral("데이터 서버에 ") + day.toString(Qt::ISODate) +
                                   QStringLiteral("의 파일이 없습니다."));
            });
}

ReplaySession::~ReplaySession() {
    // The feed writes into the window's index, the window asks the transfer.
    m_feed.reset();
    m_window.reset();
    m_scheduler.reset();
    m_transfer.reset();
}

} // namespace vantorel
