/*
 * Indexes the day's snapshot files by stock. Each field text is interned once into an id, and each
 * stock code gets one slot shared by every file. Each file keeps only its counts by slot,
 * bit-packed, plus the names that differ from the slot's own. update() and whenRead() move a
 * per-file generation on the index's thread and queue the decoding on a one-thread pool. read()
 * resolves known ids under the read lock, then writes under the write lock only if its generation
 * is still the newest, and queues finished() back to the index's thread to wake waiters.
 */
#include "live/DayIndex.h"

#include "log/CrashReport.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantorel {

DayIndex::DayIndex(QString dataFolder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(dataFolder)) {
    // One thread: the files that come are read for it already (the main
    // window's arrivals), and a second thread's own memory arena costs half a
    // megabyte for the day, more than it saves in reading the files already
    // there at start.
    m_pool.setMaxThreadCount(1);
    // Id 0 is the empty text, so knownCode(), knownName() and known() can answer 0 for both
    // unknown and empty; read()'s second pass tells them apart by interning.
    m_texts << QString(); // id 0 is no text
    m_ids.emplace(QString(), 0);
}

DayIndex::~DayIndex() {
    // Pool tasks capture this, so they must be over before the members are destroyed.
    m_pool.waitForDone();
}

quint64 DayIndex::beginReading(const QString& fileName) {
    quint64 generation = 0;
    {
        // A reading of the file as it was is of no use now.
        QWriteLocker lock(&m_lock);
        // A newer generation makes any reading still under way drop its result in read() and
        // finished(), so only the newest reading is stored and reported.
        generation = ++m_generations[fileName];
    }
    m_reading.insert(fileName);
    return generation;
}

void DayIndex::update(const QString& fileName, std::shared_ptr<const SnapshotRead> snapshot) {
    const quint64 generation = beginReading(fileName);
    m_pool.start([this, fileName, generation, snapshot = std::move(snapshot)] {
        prepareThreadForCrashReport();
        // A snapshot handed over is decoded as it is; otherwise the file is read from the folder
        // on the pool thread.
        if (snapshot)
            read(fileName, generation, *snapshot);
        else
            read(fileName, generation, readSnapshot(QDir(m_folder).filePath(fileName)));
    });
}

void DayIndex::expect(const QString& fileName) {
    // Only the generation moves here: a reading already under way is dropped, and whenRead() will
    // not start one of its own.
    beginReading(fileName);
}

void DayIndex::updateAll() {
    const QStringList names = QDir(m_folder).entryList(QDir::Files);
    for (const QString& name : names) {
        // Names without a stem are not snapshot files and are skipped.
        if (!stemOfFileName(name).isEmpty())
            update(name);
    }
}

bool DayIndex::isCurrent(const QString& fileName) const {
    // The file system is asked before the lock is taken, so writers never wait on it.
    const QFileInfo info(QDir(m_folder).filePath(fileName));
    QReadLocker lock(&m_lock);
    const auto it = m_files.constFind(fileName);
    if (it == m_files.cend() || it->state == State::Unread)
        return false;
    // A file gone since is current only if it was recorded as absent; a file that is there is
    // current when recorded as present with the same size and modification time.
    if (!info.exists())
        return it->state == State::Absent;
    return it->state != State::Absent && it->size == info.size() && it->modified == info.lastModified();
}

void DayIndex::whenRead(const QStringList& fileNames, QObject* context, std::function<void()> done) {
    Waiter waiter{{}, context, std::move(done)};
    for (const QString& name : fileNames) {
        if (isCurrent(name))
            continue;
        waiter.missing.insert(name);
        // A file already being read, by update() or expect(), is not read again; finished() takes
        // it out of this waiter once its newest reading is in.
        if (!m_reading.contains(name))
            update(name);
    }
    // With nothing missing, done runs at once, before whenRead() returns.
    if (waiter.missing.isEmpty())
        waiter.done();
    else
        m_waiters.push_back(std::move(waiter));
}

bool DayIndex::isRead(const QStringList& fileNames) const {
    return std::all_of(fileNames.begin(), fileNames.end(),
                       [this](const QString& name) { return isCurrent(name); });
}

DayIndex::State DayIndex::state(const QString& fileName) const {
    QReadLocker lock(&m_lock);
    const auto it = m_files.constFind(fileName);
    return it == m_files.cend() ? State::Unread : it->state;
}

std::optional<DayIndex::SideCount> DayIndex::find(const QString& fileName, const QString& code) const {
    QReadLocker lock(&m_lock);
    const auto file = m_files.constFind(fileName);
    const auto id = m_ids.find(QStringView(code));
    // A code whose id lies past m_slotOfCode has never been listed by any file.
    if (file == m_files.cend() || id == m_ids.end() || id->second >= m_slotOfCode.size())
        return std::nullopt;
    // When the code has no slot yet its entry is 0, and the subtraction wraps to the largest
    // quint32, which count() answers with 0 because it is past slotCount.
    const quint32 slot = m_slotOfCode[id->second] - 1;
    const quint32 count = file->counts.count(slot);
    if (count == 0)
        return std::nullopt;
    quint32 name = m_slotName[slot];
    const auto other =
        std::lower_bound(file->otherNames.begin(), file->otherNames.end(), std::pair(slot, quint32(0)));
    if (other != file->otherNames.end() && other->first == slot)
        name = other->second;
    // A plain count was stored one above its value, so a stored 18 reads back as "17"; a text
    // count keeps its id below the kTextCount bit.
    return SideCount{m_texts[name],
                     count & kTextCount ? m_texts[count & ~kTextCount] : QString::number(count - 1)};
}

QList<StockEntry> DayIndex::stocks() const {
    QReadLocker lock(&m_lock);
    // Readers share m_lock, so this mutex keeps two of them from rebuilding the cached list at the
    // same time.
    QMutexLocker listLock(&m_stockListLock);
    // read() moves m_stockNamesVersion whenever a code's name source changes; an unchanged version
    // returns the cached list.
    if (m_stockListVersion != m_stockNamesVersion) {
        QList<StockEntry> list;
        list.reserve(m_stockNames.size());
        for (auto it = m_stockNames.cbegin(); it != m_stockNames.cend(); ++it)
            list.append({m_texts[it.key()], m_texts[it->name]});
        std::sort(list.begin(), list.end(),
                  [](const StockEntry& a, const StockEntry& b) { return a.code < b.code; });
        m_stockList = std::move(list);
        m_stockListVersion = m_stockNamesVersion;
    }
    return m_stockList;
}

qint64 DayIndex::memoryUse() const {
    QReadLocker lock(&m_lock);
    qint64 bytes = 0;
    for (const FileRecord& file : m_files)
        bytes += qint64(sizeof(FileRecord)) + file.counts.memoryUse() +
                 qint64(file.otherNames.capacity() * sizeof(std::pair<quint32, quint32>));
    for (const QString& text : m_texts)
        bytes += qint64(sizeof(QString) + text.capacity() * 2 + 64); // the map's node, roughly
    return bytes;
}

void DayIndex::waitForIdle() {
    m_pool.waitForDone();
}

namespace {

// The value of a count written as the program writes small numbers ("0",
// "17"), or -1.
int smallNumber(QStringView text) {
    // Empty text, more than five digits and leading zeros are refused, so QString::number gives
    // back exactly the field as it stood; "007" or "123456" is kept as text instead.
    if (text.isEmpty() || text.size() > 5 || (text.size() > 1 && text[0] == u'0'))
        return -1;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

DayIndex::PackedCounts DayIndex::PackedCounts::pack(const std::vector<quint32>& counts) {
    // How many counts need each number of bits (a count needs more than w
    // when it is 2^w - 1 or more: all ones mark the escaped).
    std::array<size_t, 34> needing{};
    for (const quint32 count : counts)
        ++needing[std::bit_width(quint64(count) + 1)];
    // The width that makes the packed bits and the escaped fewest bytes.
    PackedCounts packed;
    packed.slotCount = quint32(counts.size());
    size_t best = std::numeric_limits<size_t>::max();
    size_t escapedAtBest = 0;
    // These are the counts that need more than one bit. Each pass prices the counts escaping at
    // the width tried, then removes those that fit one bit wider.
    size_t escapedPast = counts.size() - needing[1];
    for (int width = 1; width <= kWidestPacking; ++width) {
        const size_t bytes =
            (counts.size() * size_t(width) + 7) / 8 + escapedPast * sizeof(std::pair<quint32, quint32>);
        if (bytes < best) {
            best = bytes;
            packed.width = width;
            escapedAtBest = escapedPast;
        }
        escapedPast -= needing[width + 1];
    }
    const quint32 allOnes = (1u << packed.width) - 1;
    packed.escaped.reserve(escapedAtBest);
    // Three bytes more: a count is read as the 32 bits from its first byte.
    packed.bits.assign((counts.size() * size_t(packed.width) + 7) / 8 + 3, 0);
    for (quint32 slot = 0; slot < counts.size(); ++slot) {
        quint32 value = counts[slot];
        // Every value at or above all ones is escaped, so all ones in the bits always means "look
        // in escaped".
        if (value >= allOnes) {
            // Slots go up here, so escaped comes out sorted by slot, as count()'s lower_bound
            // needs.
            packed.escaped.emplace_back(slot, value);
            value = allOnes;
        }
        const size_t at = size_t(slot) * size_t(packed.width);
        // With a width of at most 24 and a start up to seven bits into its byte, the shifted value
        // fits 32 bits; it is ORed in over four bytes because neighbouring counts share bytes.
        const quint32 shifted = value << (at % 8);
        for (size_t byte = 0; byte < 4; ++byte)
            packed.bits[at / 8 + byte] |= quint8(shifted >> (8 * byte));
    }
    return packed;
}

quint32 DayIndex::PackedCounts::count(quint32 slot) const {
    // Slots created after this file was read are not listed in it.
    if (slot >= slotCount)
        return 0;
    const size_t at = size_t(slot) * size_t(width);
    // The word is assembled low byte first, the order pack() writes; the three padding bytes keep
    // at / 8 + 3 in range for the last slot.
    const quint32 word = quint32(bits[at / 8]) | quint32(bits[at / 8 + 1]) << 8 |
                         quint32(bits[at / 8 + 2]) << 16 | quint32(bits[at / 8 + 3]) << 24;
    const quint32 allOnes = (1u << width) - 1;
    const quint32 value = (word >> (at % 8)) & allOnes;
    if (value != allOnes)
        return value;
    return std::lower_bound(escaped.begin(), escaped.end(), std::pair(slot, quint32(0)))->second;
}

qint64 DayIndex::PackedCounts::memoryUse() const {
    return qint64(bits.capacity() + escaped.capacity() * sizeof(std::pair<quint32, quint32>));
}

quint32 DayIndex::known(QStringView text) const {
    const auto it = m_ids.find(text);
    return it == m_ids.end() ? 0 : it->second;
}

quint32 DayIndex::knownCode(size_t line, QStringView code) const {
    // Fast path: when the same line of the last file read held this code text, its id comes
    // without hashing, since a day's files list their stocks in the same order.
    if (line < m_codeAtLine.size() && m_codeAtLine[line] && m_texts[m_codeAtLine[line]] == code)
        return m_codeAtLine[line];
    return known(code);
}

quint32 DayIndex::knownName(quint32 code, QStringView name) const {
    if (code < m_nameOfCode.size() && m_nameOfCode[code] && m_texts[m_nameOfCode[code]] == name)
        return m_nameOfCode[code];
    // An empty name gives 0 without hashing, which sends the line to read()'s second pass, where
    // intern() gives it id 0.
    return name.isEmpty() ? 0 : known(name);
}

quint32 DayIndex::countOf(QStringView count) const {
    // Plain numbers are stored one above their value, so a stored 0 is left free to mean "not
    // listed".
    if (const int value = smallNumber(count); value >= 0)
        return quint32(value) + 1;
    // An empty or unknown text gives 0, which sends the line to read()'s second pass; there an
    // empty count becomes kTextCount with id 0, nonzero, and reads back as an empty field.
    const quint32 id = count.isEmpty() ? 0 : known(count);
    return id ? kTextCount | id : 0;
}

void DayIndex::remember(size_t line, const Entry& entry) {
    if (m_codeAtLine.size() <= line)
        m_codeAtLine.resize(line + 1);
    // Called for every line under the write lock, so both caches follow the last file read.
    m_codeAtLine[line] = entry.code;
    if (m_nameOfCode.size() <= entry.code)
        m_nameOfCode.resize(entry.code + 1);
    m_nameOfCode[entry.code] = entry.name;
}

quint32 DayIndex::slotOf(const Entry& entry) {
    if (m_slotOfCode.size() <= entry.code)
        m_slotOfCode.resize(entry.code + 1);
    // A code's first file fixes its slot and the slot's name; later files that name it differently
    // keep their name in otherNames.
    if (!m_slotOfCode[entry.code]) {
        m_slotName.push_back(entry.name);
        m_slotOfCode[entry.code] = quint32(m_slotName.size());
    }
    return m_slotOfCode[entry.code] - 1;
}

quint32 DayIndex::intern(QStringView text) {
    const auto it = m_ids.find(text);
    if (it != m_ids.end())
        return it->second;
    // Ids are indexes into m_texts, which only grows.
    const quint32 id = quint32(m_texts.size());
    m_texts << text.toString();
    m_ids.emplace(m_texts.last(), id);
    return id;
}

void DayIndex::read(const QString& fileName, quint64 generation, const SnapshotRead& snapshot) {
    FileRecord record;
    record.size = snapshot.size;
    record.modified = snapshot.modified;
    record.state = snapshot.state == SnapshotRead::State::Loaded   ? State::Loaded
                   : snapshot.state == SnapshotRead::State::Absent ? State::Absent
                                                                   : State::Failed;
    const QString& text = snapshot.text;
    const std::vector<SnapshotLine> lines = snapshotLines(text);

    // Most texts are known already: look them up side by side with readers,
    // and take the lock for writing only for the new ones and the record.
    std::vector<Entry> entries(lines.size());
    {
        QReadLocker lock(&m_lock);
        for (size_t i = 0; i < lines.size(); ++i) {
            const quint32 code = knownCode(i, lines[i].code);
            const quint32 name = code ? knownName(code, lines[i].name) : 0;
            const quint32 count = countOf(lines[i].count);
            // A line with any part not yet known, or empty, is marked with a code of -1 for the
            // write-locked pass.
            if (!code || !name || !count) {
                entries[i].code = quint32(-1);
                continue;
            }
            entries[i] = {code, name, count};
        }
    }
    // An update() may begin a newer reading between the two locks; the generation is compared only
    // now, under the write lock, so a stale record never replaces a newer one.
    QWriteLocker lock(&m_lock);
    if (m_generations.value(fileName) != generation)
        return; // a newer reading is on its way
    for (size_t i = 0; i < lines.size(); ++i) {
        if (entries[i].code == quint32(-1)) {
            const int value = smallNumber(lines[i].count);
            // Interning under the write lock also settles empty fields, since intern() of an empty
            // text returns 0.
            entries[i] = {intern(lines[i].code), intern(lines[i].name),
                          value >= 0 ? quint32(value) + 1 : kTextCount | intern(lines[i].count)};
        }
        remember(i, entries[i]);
    }
    // The first line of each code is the one that counts.
    std::vector<quint32> counts;
    for (const Entry& entry : entries) {
        const quint32 slot = slotOf(entry);
        // The vector grows to every slot known so far, so the rest of this file's slots need no
        // further resize.
        if (counts.size() <= slot)
            counts.resize(m_slotName.size());
        // A stored count is never 0, so a nonzero one means an earlier line of this file had the
        // same code.
        if (counts[slot] != 0)
            continue;
        counts[slot] = entry.count;
        if (entry.name != m_slotName[slot])
            record.otherNames.emplace_back(slot, entry.name);
        // Stock codes are six characters: this leaves out the heading line.
        if (m_texts[entry.code].size() != 6)
            continue;
        NameSource& source = m_stockNames[entry.code];
        // The smallest file name wins: a later file with a smaller name takes the source over, and
        // a rereading of the same file refreshes it.
        if (source.file.isEmpty() || fileName <= source.file) {
            if (source.file != fileName || source.name != entry.name)
                ++m_stockNamesVersion;
            source = {fileName, entry.name};
        }
    }
    record.counts = PackedCounts::pack(counts);
    // Entries are added in line order, not slot order, so they are sorted for find()'s
    // lower_bound.
    std::sort(record.otherNames.begin(), record.otherNames.end());
    record.otherNames.shrink_to_fit();
    m_files.insert(fileName, std::move(record));
    lock.unlock();
    // Queued to the index's thread, where m_reading and the waiters live.
    QMetaObject::invokeMethod(
        this, [this, fileName, generation] { finished(fileName, generation); }, Qt::QueuedConnection);
}

void DayIndex::finished(const QString& fileName, quint64 generation) {
    {
        QReadLocker lock(&m_lock);
        // A newer reading has begun since: the file stays in m_reading, and its waiters wait for
        // that reading.
        if (m_generations.value(fileName) != generation)
            return;
    }
    m_reading.remove(fileName);
#if defined(__GLIBC__)
    // The readers' threads each kept the memory of the files they decoded:
    // once nothing is being read, it goes back to the system, off this thread.
    if (m_reading.isEmpty())
        m_pool.start([] { malloc_trim(0); });
#endif
    emit fileRead(fileName);
    // A waiter's callback may add waiters: take the ready ones out first.
    std::vector<Waiter> ready;
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        it->missing.remove(fileName);
        if (it->missing.isEmpty()) {
            ready.push_back(std::move(*it));
            it = m_waiters.erase(it);
        } else {
            ++it;
        }
    }
    // A waiter whose context is gone is dropped without its callback.
    for (Waiter& waiter : ready) {
        if (waiter.context)
            waiter.done();
    }
}

} // namespace vantorel
