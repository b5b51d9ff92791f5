/*
 * Routes every Qt message through handle. It formats the message with formatLogLine and copies it
 * into a fixed ring of 200 slots that writeRecentLogLines can read with write alone. Under
 * g_sinksMutex it then hands the line to the file writer, standard error and the stream. Last, it
 * queues the line to LogFeed once a feed exists. installLogHandler sets the sinks before
 * installing handle, and the mutex keeps a line in progress from seeing sinks half replaced.
 */
#include "log/LogHandler.h"

#include "log/LogSecrets.h"
#include "log/LogWriter.h"

#include <QDateTime>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace vantorel {

namespace {

// The last lines, for a crash report: plain memory a signal handler can read.
constexpr int kRecentLines = 200;
// A slot holds at most 510 bytes of a line plus '\n' and '\0'; longer lines are cut.
constexpr int kRecentLineBytes = 512;
char g_recent[kRecentLines][kRecentLineBytes];
// Counts every line ever kept, never wrapping to a slot number itself.
std::atomic<unsigned> g_recentNext{0};

std::mutex g_sinksMutex;
LogSinks g_sinks;
// Set only once the feed exists, so handle skips the queued emission until then.
std::atomic<bool> g_feedWanted{false};

void keepRecent(const QByteArray& line) {
    // fetch_add gives concurrent callers distinct slots. Example: the 201st line (count 200) goes
    // to slot 0, over the oldest.
    const unsigned slot = g_recentNext.fetch_add(1, std::memory_order_relaxed) % kRecentLines;
    char* to = g_recent[slot];
    const size_t n = std::min<size_t>(static_cast<size_t>(line.size()), kRecentLineBytes - 2);
    std::memcpy(to, line.constData(), n);
    to[n] = '\n';
    to[n + 1] = '\0';
}

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        break;
    }
    return "fatal";
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const char* category = context.category ? context.category : "default";
    const QString line = formatLogLine(type, category, text);
    const QByteArray bytes = line.toUtf8();
    keepRecent(bytes);
    // 9 is the length of "vantorel."; lines of other categories always go to standard error.
    const bool ours = std::strncmp(category, "vantorel.", 9) == 0;
    {
        const std::lock_guard lock(g_sinksMutex);
        if (g_sinks.files)
            g_sinks.files->append(QDate::currentDate(), bytes);
        if (g_sinks.standardError || !ours) {
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
            std::fputc('\n', stderr);
        }
        if (g_sinks.stream) {
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), g_sinks.stream);
            std::fputc('\n', g_sinks.stream);
            std::fflush(g_sinks.stream);
        }
        // Qt aborts after a fatal message, so queued lines are written out first.
        if (type == QtFatalMsg && g_sinks.files)
            g_sinks.files->flush();
    }
    if (g_feedWanted.load(std::memory_order_relaxed))
        QMetaObject::invokeMethod(
            LogFeed::instance(), [line] { emit LogFeed::instance()->lineAdded(line); }, Qt::QueuedConnection);
}

} // namespace

QString formatLogLine(QtMsgType type, const char* category, const QString& text) {
    // Scrubbing comes first. Then "a\nb" becomes "a⏎b", tabs stay, and other control characters
    // become U+FFFD.
    QString body = scrubSecrets(text);
    // One line whatever the text holds: what came from the network stays one line.
    for (QChar& c : body) {
        if (c == u'\n' || c == u'\r')
            c = u'⏎';
        else if (c.unicode() < 0x20 && c != u'\t')
            c = QChar::ReplacementCharacter;
    }
    return QStringLiteral("%1 %2 %3: %4")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
             QLatin1String(levelName(type)), QLatin1String(category), body);
}

void installLogHandler(LogSinks sinks) {
    {
        const std::lock_guard lock(g_sinksMutex);
        g_sinks = sinks;
    }
    qInstallMessageHandler(handle);
}

void removeLogHandler() {
    qInstallMessageHandler(nullptr);
    const std::lock_guard lock(g_sinksMutex);
    g_sinks = {};
}

void writeRecentLogLines(int fd) {
    const unsigned next = g_recentNext.load(std::memory_order_relaxed);
    // Example: after 250 lines, next is 250 and first is 50, so slots 50 through 199 and then 0
    // through 49 are written, oldest first.
    const unsigned first = next > kRecentLines ? next - kRecentLines : 0;
    for (unsigned i = first; i < next; ++i) {
        const char* line = g_recent[i % kRecentLines];
        // strnlen bounds a slot caught mid-overwrite without its '\0'.
        const ssize_t written = ::write(fd, line, ::strnlen(line, kRecentLineBytes));
        (void)written;
    }
}

LogFeed* LogFeed::instance() {
    // The static runs this once, on the thread that first calls it; the flag is set inside, so
    // handle's later calls find the feed made.
    static LogFeed* feed = [] {
        auto* f = new LogFeed;
        g_feedWanted = true;
        return f;
    }();
    return feed;
}

} // namespace vantorel
