#include "snapshots/DownloadScheduler.h"

#include "log/Log.h"
#include "snapshots/DownloadPlan.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vantorel {

namespace {

constexpr int kFirstWaitMs = 100;
constexpr int kLongestWaitWhileCurrentMs = 1000;
constexpr int kLongestWaitAfterMs = 60000;
constexpr int kFirstWaitSetAsideMs = 1000;
constexpr qint64 kAskingAfterMinuteSecs = 10 * 60;

QDateTime minuteOf(const QDateTime& time) {
    return koreaTime(time.date(), QTime(time.time().hour(), time.time().minute()));
}

} // namespace

DownloadScheduler::DownloadScheduler(const Clock& clock, const ExchangeCalendar& calendar, QString dataFolder,
                                     Request request, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_calendar(calendar)
    , m_folder(std::move(dataFolder))
    , m_request(std::move(request)) {
    m_backlogTimer.setInterval(100);
    m_clockTimer.setInterval(100);
}

void DownloadScheduler::start() {
    m_backlogTimer.start();
    m_clockTimer.start();
}

bool DownloadScheduler::present(const QString& fileName) const {
    return QFileInfo::exists(QDir(m_folder).filePath(fileName));
}

bool DownloadScheduler::isTradingMinute(const QDateTime& minute) const {
    const ExchangeDay day = m_calendar.day(minute.date());
    const int number = timeOfDayNumber(minute);
    const int opening = day.opening.hour() * 100 + day.opening.minute();
    return day.open && number >= std::max(900, opening) && number <= kLastSlotOfDay;
}

QList<QDateTime> DownloadScheduler::tradingMinutesUntil(const QDateTime& now) const {
    QList<QDateTime> minutes;
    for (const QString& stem : backlogStems(now)) {
        const QDateTime minute = slotOfStem(stem);
        if (isTradingMinute(minute))
            minutes << minute;
    }
    return minutes;
}

QDateTime DownloadScheduler::lastRequest(const QDateTime& minute) const {
    // A minute before the opening is asked for only while it lasts.
    const QDateTime end = minute.addSecs(60);
    return isTradingMinute(minute) ? end.addSecs(kAskingAfterMinuteSecs) : end;
}

bool DownloadScheduler::isWaiting(const QString& fileName) const {
    const auto it = m_asked.constFind(fileName);
    return it != m_asked.cend() && it->waiting;
}

bool DownloadScheduler::mayStillArrive(const QString& fileName) const {
    const auto it = m_asked.constFind(fileName);
    return it != m_asked.cend() && (it->waiting || it->onceMore || m_clock.now() < lastRequest(it->minute));
}

bool DownloadScheduler::anyWaiting() const {
    return std::any_of(m_asked.cbegin(), m_asked.cend(), [](const Asked& asked) { return asked.waiting; });
}

void DownloadScheduler::ask(const QString& fileName, const QDateTime& minute, const QDateTime& now) {
    Asked& asked = m_asked[fileName];
    if (!asked.minute.isValid()) {
        asked.minute = minute;
        asked.waitMs = kFirstWaitMs;
    }
    asked.waiting = m_request(fileName);
    // Not sent: asked for again as if the server had not had it.
    if (!asked.waiting)
        asked.nextRequest = now.addMSecs(asked.waitMs);
    else
        asked.onceMore = false;
}

void DownloadScheduler::askAgain(const QString& fileName, const QDateTime& now) {
    if (present(fileName))
        m_asked.remove(fileName);
    else
        ask(fileName, m_asked.value(fileName).minute, now);
}

void DownloadScheduler::askForMinute(const QDateTime& minute, const QDateTime& now) {
    const QString stem = slotStem(minute);
    for (const QString& name : {buyFileName(stem), sellFileName(stem)}) {
        if (isWaiting(name))
            continue;
        if (present(name)) {
            m_asked.remove(name);
        } else if (!m_setAside.contains(name)) {
            ask(name, minute, now);
        } else if (!m_asked.contains(name) && name != m_lostTo) {
            // Given up, and not what broke the connection: once more, after the others.
            m_asked.insert(name, {minute, false, kFirstWaitSetAsideMs, now, true});
        }
    }
}

void DownloadScheduler::backlogPass() {
    if (m_backlogHasRun)
        return;
    m_backlogHasRun = true;
    const QDateTime now = m_clock.now();
    const QList<QDateTime> minutes = tradingMinutesUntil(now);
    qCInfo(lcScheduler).noquote() << "backlog:" << minutes.size() << "minutes"
                                  << (minutes.isEmpty()
                                          ? QString()
                                          : minutes.first().toString(QStringLiteral("HHmm")) +
                                                QStringLiteral(" to ") +
                                                minutes.last().toString(QStringLiteral("HHmm")));
    for (const QDateTime& minute : minutes)
        askForMinute(minute, now);
    // Before the opening the clock pass begins with the current minute.
    m_askedThrough = minutes.isEmpty() ? minuteOf(now).addSecs(-60) : minutes.last();
}

void DownloadScheduler::clockPass() {
    if (!m_backlogHasRun)
        return;
    const QDateTime now = m_clock.now();

    // Each minute begun since the last pass, once; a minute before 09:00 only
    // while it is the current one, and nothing on a closed day or before a late
    // opening (not even that one).
    const ExchangeDay today = m_calendar.day(now.date());
    const bool beforeNine = timeOfDayNumber(now) < 900 && today.opening <= QTime(9, 0);
    if (timeOfDayNumber(now) <= kLastSlotOfDay && today.open) {
        const QDateTime current = minuteOf(now);
        QDateTime minute = m_askedThrough.isValid() && m_askedThrough.date() == current.date()
                               ? m_askedThrough.addSecs(60)
                               : current;
        for (; minute <= current; minute = minute.addSecs(60)) {
            if (m_connected && ((beforeNine && minute == current) || isTradingMinute(minute)))
                askForMinute(minute, now);
        }
        m_askedThrough = current;
    }

    // The missing files whose wait is over, while their minute still counts.
    QStringList due;
    QStringList dueSetAside;
    for (auto it = m_asked.begin(); it != m_asked.end();) {
        if (!it->waiting && !it->onceMore && now >= lastRequest(it->minute)) {
            qCWarning(lcScheduler).noquote() << it.key() << "given up: its minute is over";
            it = m_asked.erase(it);
            continue;
        }
        if (!it->waiting && it->nextRequest <= now)
            (m_setAside.contains(it.key()) ? dueSetAside : due) << it.key();
        ++it;
    }
    if (!m_connected)
        return;
    for (const QString& name : std::as_const(due))
        askAgain(name, now);
    // Whatever breaks the connection goes alone, so that it takes no other answer with it.
    for (const QString& name : std::as_const(dueSetAside)) {
        if (anyWaiting())
            return;
        askAgain(name, now);
    }
}

void DownloadScheduler::replyHandled(const TransferReply& reply) {
    if (reply.outcome == TransferReply::Outcome::UnknownHeader)
        return;
    bool setAsideNow = false;
    if (reply.brokeConnection && !reply.requested.isEmpty()) {
        m_lostTo = reply.requested;
        setAsideNow = !m_setAside.contains(reply.requested);
        if (setAsideNow)
            qCWarning(lcScheduler).noquote()
                << reply.requested << "set aside: its reply broke the connection";
        m_setAside.insert(reply.requested);
    }
    const auto it = m_asked.find(reply.requested);
    if (it == m_asked.end())
        return;
    if (reply.outcome == TransferReply::Outcome::Stored && reply.name == reply.requested) {
        m_asked.erase(it);
        return;
    }
    if (setAsideNow) {
        it->waitMs = kFirstWaitSetAsideMs;
        it->onceMore = true;
    }
    const QDateTime now = m_clock.now();
    const int longest = now < it->minute.addSecs(60) && !m_setAside.contains(reply.requested)
                            ? kLongestWaitWhileCurrentMs
                            : kLongestWaitAfterMs;
    it->waiting = false;
    it->nextRequest = now.addMSecs(it->waitMs);
    it->waitMs = std::min(it->waitMs * 2, longest);
}

void DownloadScheduler::connectionLost() {
    m_connected = false;
    m_lostTo.clear();
    // What was on its way will not be answered.
    for (Asked& asked : m_asked)
        asked.waiting = false;
}

void DownloadScheduler::connectionOpened() {
    m_connected = true;
    // Before the first pass there is nothing to catch up on: it runs by itself.
    if (!m_backlogHasRun)
        return;
    // Whatever went missing while the connection was down, and whatever was
    // given up before: every missing file of the day, once more.
    const QDateTime now = m_clock.now();
    qCInfo(lcScheduler) << "connection back: every missing file of the day is asked for again";
    for (const QDateTime& minute : tradingMinutesUntil(now))
        askForMinute(minute, now);
}

} // namespace vantorel
