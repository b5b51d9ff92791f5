#include "log/LogWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>

namespace vantorel {

namespace {

qint64 steadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
    static const QRegularExpression pattern(QStringLiteral("^vantorel-(\\d{4}-\\d{2}-\\d{2})\\.log$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    return match.hasMatch() ? QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd")) : QDate();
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
    }
    m_wake.notify_one();
}

void LogWriter::flush() {
    std::unique_lock lock(m_mutex);
    const qint64 target = m_queuedTotal;
    m_drained.wait(lock, [&] { return m_written >= target; });
}

void LogWriter::run() {
    std::deque<Line> batch;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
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
    if (m_otherDaysBytes + m_fileBytes + size > m_limits.totalBytes) {
        m_otherDaysBytes = prune(m_day, size);
        // The day alone fills the log: the rest of it is lost.
        if (m_otherDaysBytes + m_fileBytes + size > m_limits.totalBytes)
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
    m_otherDaysBytes = prune(day, 0);
    return true;
}

void LogWriter::close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

qint64 LogWriter::prune(QDate today, qint64 incoming) {
    struct Day {
        QDate day;
        QString path;
        qint64 bytes;
    };
    std::vector<Day> days;
    const QDir dir(m_folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("vantorel-*.log")}, QDir::Files)) {
        const QDate day = dayOf(info.fileName());
        if (day.isValid() && day != today)
            days.push_back({day, info.filePath(), info.size()});
    }
    std::sort(days.begin(), days.end(), [](const Day& a, const Day& b) { return a.day < b.day; });
    qint64 total = 0;
    for (const Day& d : days)
        total += d.bytes;
    // Today's and the 13 days before it are kept; a day from the future (a
    // clock set back) counts as the newest.
    const QDate oldestKept = today.addDays(1 - m_limits.keepDays);
    for (const Day& d : days) {
        const bool tooOld = d.day < oldestKept;
        const bool tooBig = total + m_fileBytes + incoming > m_limits.totalBytes;
        if (!tooOld && !tooBig)
            break;
        if (QFile::remove(d.path))
            total -= d.bytes;
    }
    return total;
}

} // namespace vantorel
