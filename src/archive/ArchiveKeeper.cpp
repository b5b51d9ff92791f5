#include "archive/ArchiveKeeper.h"

#include "archive/DayArchiveWriter.h"
#include "common/Error.h"
#include "common/ProfileIni.h"
#include "log/CrashReport.h"
#include "log/Log.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>

namespace vantorel {

namespace {

const QString kSection = QStringLiteral("Archive");
const QString kKeepKey = QStringLiteral("KeepDays");
const QString kDaysKey = QStringLiteral("DaysKept");

} // namespace

KeepChoice KeepChoice::read(const QString& settingsFile) {
    KeepChoice choice;
    choice.keep = readProfileString(settingsFile, kSection, kKeepKey, QString()).trimmed() == u"1";
    bool ok = false;
    const int days = readProfileString(settingsFile, kSection, kDaysKey, QString()).trimmed().toInt(&ok);
    if (ok && days >= 1 && days <= kMostDays)
        choice.days = days;
    return choice;
}

void KeepChoice::write(const QString& settingsFile) const {
    writeProfileString(settingsFile, kSection, kKeepKey, keep ? QStringLiteral("1") : QStringLiteral("0"));
    writeProfileString(settingsFile, kSection, kDaysKey, QString::number(days));
}

ArchiveKeeper::ArchiveKeeper(QString archiveFolder, QString dataFolder, QObject* parent)
    : QObject(parent)
    , m_archive(std::move(archiveFolder))
    , m_data(std::move(dataFolder)) {
    // One thread: files go in in the order handed over, one writer at a time.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

ArchiveKeeper::~ArchiveKeeper() {
    m_pool.waitForDone();
}

void ArchiveKeeper::report(const QString& text) {
    qCWarning(lcArchive).noquote() << text;
    // Dropped with the keeper if it is gone by then (it waits for its tasks).
    QMetaObject::invokeMethod(
        this, [this, text] { emit problem(text); }, Qt::QueuedConnection);
}

void ArchiveKeeper::start(int days) {
    m_keeping = true;
    m_pool.start([this, days] {
        prepareThreadForCrashReport();
        if (!m_writer)
            m_writer = std::make_shared<DayArchiveWriter>(m_archive);
        QString why;
        if (!m_writer->open(&why)) {
            m_writer.reset();
            report(why);
            return;
        }
        QStringList problems;
        qCInfo(lcArchive) << "keeping the days in" << m_archive << ", at most" << days << "days";
        m_writer->prune(days, &problems);
        for (const QString& p : std::as_const(problems))
            report(p);
        // What an earlier run of the day stored (the same bytes are kept once).
        static const QRegularExpression snapshot(QStringLiteral("^[BS]\\d{8}_\\d{4}\\.dat$"));
        QStringList names = QDir(m_data).entryList(QDir::Files, QDir::Name);
        names = names.filter(snapshot);
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.mid(1) + a[0] < b.mid(1) + b[0]; });
        for (const QString& name : std::as_const(names))
            if (!m_writer->addFile(QDir(m_data).filePath(name), &why, DayArchiveWriter::IndexWrite::Later))
                report(why);
        if (!m_writer->writeIndex(&why))
            report(why);
    });
}

void ArchiveKeeper::stop() {
    m_keeping = false;
    m_pool.start([this] { m_writer.reset(); });
}

void ArchiveKeeper::keep(const QString& fileName, std::shared_ptr<const SnapshotRead> snapshot) {
    if (!m_keeping)
        return;
    ++m_queued;
    // What the read holds: the file's bytes, the payload and the text.
    const qint64 bytes =
        snapshot
            ? qint64(snapshot->envelope.size() + snapshot->payload.size() + 2 * snapshot->text.capacity())
            : 0;
    if (m_heldBytes + bytes > kBytesHeld)
        snapshot.reset();
    else
        m_heldBytes += bytes;
    m_pool.start([this, fileName, snapshot = std::move(snapshot), bytes] {
        prepareThreadForCrashReport();
        // The index is written once the files handed over are in: a minute's
        // two files usually come together and cost one index.
        const bool last = --m_queued == 0;
        const auto release = qScopeGuard([&] {
            if (snapshot)
                m_heldBytes -= bytes;
        });
        if (!m_writer)
            return; // the archive could not be claimed: said at the start
        QString why;
        const QString path = QDir(m_data).filePath(fileName);
        const bool added = snapshot
                               ? m_writer->add(fileName, *snapshot, &why, DayArchiveWriter::IndexWrite::Later)
                               : m_writer->addFile(path, &why, DayArchiveWriter::IndexWrite::Later);
        if (!added)
            report(why);
        if (last && !m_writer->writeIndex(&why))
            report(why);
        else if (added) {
            qCDebug(lcArchive).noquote() << "kept" << fileName;
            QMetaObject::invokeMethod(
                this, [this, fileName] { emit kept(fileName); }, Qt::QueuedConnection);
        }
    });
}

void ArchiveKeeper::waitForIdle() {
    m_pool.waitForDone();
}

} // namespace vantorel
