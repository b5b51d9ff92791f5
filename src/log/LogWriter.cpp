#include "log/LogWriter.h"

#include "log/CrashReport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <vector>

namespace vantorel {

namespace {

// How long the writer lets a burst of lines gather before it writes them.
constexpr std::chrono::milliseconds kGatheringTime{50};

qint64 steadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "vantorel-2026-12-11.log" (the day's latest lines) and its earlier parts
// "vantorel-2026-12-11.1.log", "….2.log"; a crash report "crash-20261211-…".
const QRegularExpression& logFilePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^vantorel-(\\d{4}-\\d{2}-\\d{2})(?:\\.([1-9]\\d{0,5}))?\\.log$"));
    return pattern;
}

const QRegularExpression& crashReportPattern() {
    static const QRegularExpression pattern(QStringLiteral("^crash-(\\d{8})-\\d{6}-\\d+\\.(?:txt|raw)$"));
    return pattern;
}

// A file the limits count: its day, and its place among the day's files (a
// crash report first, then the parts, the day's file last).
struct LogFile {
    QDate day;
    int place = 0;
    QString path;
    qint64 bytes = 0;
};

constexpr int kLatestPart = 1 << 30;

std::vector<LogFile> listLogFiles(const QString& folder) {
    std::vector<LogFile> files;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("vantorel-*.log"), QStringLiteral("crash-*")}, QDir::Files)) {
        LogFile file{{}, 0, info.filePath(), info.size()};
        if (const QRegularExpressionMatch m = logFilePattern().match(info.fileName()); m.hasMatch()) {
            file.day = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
            file.place = m.hasCaptured(2) ? m.captured(2).toInt() : kLatestPart;
        } else if (const QRegularExpressionMatch c = crashReportPattern().match(info.fileName());
                   c.hasMatch()) {
            file.day = QDate::fromString(c.captured(1), QStringLiteral("yyyyMMdd"));
        }
        if (file.day.isValid())
            files.push_back(file);
    }
    std::sort(files.begin(), files.end(), [](const LogFile& a, const LogFile& b) {
        return std::tie(a.day, a.place, a.path) < std::tie(b.day, b.place, b.path);
    });
    return files;
}

} // namespace

LogWriter::LogWriter(QString folder)
    : LogWriter(std::move(folder), Limits{}) {}

LogWriter::LogWriter(QString folder, Limits limits)
    : m_folder(std::move(folder))
    , m_limits(limits)
    , m_thread([this] { run(); }) {}

LogWriter::~LogWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    close();
}

QString LogWriter::fileName(QDate day) {
    return QStringLiteral("vantorel-%1.log").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QDate LogWriter::dayOf(const QString& fileName) {
    const QRegularExpressionMatch match = logFilePattern().match(fileName);
    return match.hasMatch() ? QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd")) : QDate();
}

QStringList LogWriter::filesOf(const QString& folder, QDate day) {
    QStringList paths;
    for (const LogFile& file : listLogFiles(folder)) {
        if (file.day == day && file.place > 0)
            paths << file.path;
    }
    return paths;
}

void LogWriter::append(QDate day, QByteArray line) {
    {
        const std::lock_guard lock(m_mutex);
        ++m_queuedTotal;
        if (m_queue.size() >= static_cast<size_t>(m_limits.queuedLines)) {
            ++m_written; // dropped, but settled for flush()
            return;
        }
        m_queue.push_back(Line{day, std::move(line)});
        // The writer gathers what follows by itself: woken once a batch.
        if (m_queue.size() > 1)
            return;
    }
    m_wake.notify_one();
}

void LogWriter::flush() {
    std::unique_lock lock(m_mutex);
    const qint64 target = m_queuedTotal;
    ++m_flushesWaiting;
    m_wake.notify_one();
    m_drained.wait(lock, [&] { return m_written >= target; });
    --m_flushesWaiting;
}

void LogWriter::run() {
    prepareThreadForCrashReport();
    std::deque<Line> batch;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            // Lines come in bursts (a backlog stores hundreds of files at
            // once): a moment's wait writes them with one flush, not one each.
            m_wake.wait_for(lock, kGatheringTime, [&] { return m_stop || m_flushesWaiting > 0; });
            if (m_queue.empty() && m_stop)
                return;
            batch.swap(m_queue);
        }
        for (const Line& line : batch)
            write(line);
        if (m_file)
            std::fflush(m_file);
        {
            const std::lock_guard lock(m_mutex);
            m_written += static_cast<qint64>(batch.size());
        }
        batch.clear();
        m_drained.notify_all();
    }
}

void LogWriter::write(const Line& line) {
    if (line.day != m_day || !m_file) {
        // A folder that failed is tried again at the next day, or a minute on.
        if (line.day == m_day && steadySeconds() < m_retryAt)
            return;
        if (!open(line.day)) {
            m_retryAt = steadySeconds() + 60;
            return;
        }
    }
    const qint64 size = line.text.size() + 1;
    if (m_fileBytes > 0 && m_fileBytes + size > m_limits.totalBytes / 5 && !startNextPart())
        return;
    if (m_otherFilesBytes + m_fileBytes + size > m_limits.totalBytes) {
        // A listing that freed room removed a file, so the next is a file
        // later; one that could not is tried again a second later at most.
        const qint64 now = steadyMilliseconds();
        if (now - m_pruneFailedAt >= 1000) {
            m_otherFilesBytes = prune(m_day, size);
            if (m_otherFilesBytes + m_fileBytes + size > m_limits.totalBytes)
                m_pruneFailedAt = now;
        }
        // Files that cannot be removed: the cap holds, the line is lost.
        if (m_otherFilesBytes + m_fileBytes + size > m_limits.totalBytes)
            return;
    }
    if (std::fwrite(line.text.constData(), 1, static_cast<size_t>(line.text.size()), m_file) !=
            static_cast<size_t>(line.text.size()) ||
        std::fputc('\n', m_file) == EOF || std::ferror(m_file)) {
        // A full disk or a file gone: the line is lost, the file tried again later.
        close();
        m_retryAt = steadySeconds() + 60;
        return;
    }
    m_fileBytes += size;
}

bool LogWriter::open(QDate day) {
    close();
    m_day = day;
    if (!QDir().mkpath(m_folder))
        return false;
    const QString path = QDir(m_folder).filePath(fileName(day));
    m_file = std::fopen(QFile::encodeName(path).constData(), "ab");
    if (!m_file)
        return false;
    m_fileBytes = QFileInfo(path).size();
    m_otherFilesBytes = prune(day, 0);
    return true;
}

bool LogWriter::startNextPart() {
    const QDate day = m_day;
    close();
    const QDir dir(m_folder);
    int part = 1;
    for (const LogFile& file : listLogFiles(m_folder)) {
        if (file.day == day && file.place != kLatestPart)
            part = std::max(part, file.place + 1);
    }
    const QString partName =
        QStringLiteral("vantorel-%1.%2.log").arg(day.toString(QStringLiteral("yyyy-MM-dd"))).arg(part);
    QFile::rename(dir.filePath(fileName(day)), dir.filePath(partName));
    if (open(day))
        return true;
    m_retryAt = steadySeconds() + 60;
    return false;
}

void LogWriter::close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

qint64 LogWriter::prune(QDate today, qint64 incoming) {
    std::vector<LogFile> files = listLogFiles(m_folder);
    // The file being written is never removed.
    const QString current = QDir(m_folder).filePath(fileName(today));
    std::erase_if(files, [&](const LogFile& f) { return f.path == current; });
    qint64 total = 0;
    for (const LogFile& f : files)
        total += f.bytes;
    // Today's and the 13 days before it are kept; a day from the future (a
    // clock set back) counts as the newest.
    const QDate oldestKept = today.addDays(1 - m_limits.keepDays);
    for (const LogFile& f : files) {
        const bool tooOld = f.day < oldestKept;
        const bool tooBig = total + m_fileBytes + incoming > m_limits.totalBytes;
        if (!tooOld && !tooBig)
            break;
        if (QFile::remove(f.path))
            total -= f.bytes;
    }
    return total;
}

} // namespace vantorel
