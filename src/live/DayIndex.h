#pragma once

#include "live/StockSearch.h"
#include "snapshots/SnapshotFiles.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vantorel {

// What the day's snapshot files say of each stock: for every file, each
// stock's name and count as the single-stock view reads them (the first line
// whose code field is the stock's code and that has at least four fields).
// Files are decoded once on a thread of the index's own (or handed over as
// read), however many windows read them; the windows read on the thread that
// owns the index.
class DayIndex : public QObject {
    Q_OBJECT
public:
    // What became of a file the index has read.
    enum class State {
        Unread, // not read yet, or changed since
        Absent, // no such file
        Failed, // there, but it does not decode
        Loaded,
    };
    struct SideCount {
        QString name;
        QString count; // the field as it stands
    };

    explicit DayIndex(QString dataFolder, QObject* parent = nullptr);
    ~DayIndex() override;

    // Reads the file (again) in the background, e.g. once a reply stored it;
    // or takes it as read already.
    void update(const QString& fileName, std::shared_ptr<const SnapshotRead> snapshot = {});
    // A read of the file is on its way (update() will bring it): until then
    // the file counts as being read, and whenRead() does not read it itself.
    void expect(const QString& fileName);
    // Reads every snapshot file already in the folder.
    void updateAll();
    // Calls `done` on the index's thread once each file has been read as it
    // is now; at once when all of them have. Nothing is called once `context`
    // is gone.
    void whenRead(const QStringList& fileNames, QObject* context, std::function<void()> done);

    // Whether each file has been read as it is now.
    bool isRead(const QStringList& fileNames) const;
    // As the file was when last read.
    State state(const QString& fileName) const;
    std::optional<SideCount> find(const QString& fileName, const QString& code) const;
    // The stocks of the files read so far (six-character codes), by code,
    // each named as the first line of its code in the first file (by file
    // name) that has it.
    QList<StockEntry> stocks() const;

    // Bytes the index holds, roughly.
    qint64 memoryUse() const;
    // Waits until nothing is being read.
    void waitForIdle();

signals:
    void fileRead(const QString& fileName);

private:
    // A line as read: its code's and name's ids and its count, written as
    // countOf() tells.
    struct Entry {
        quint32 code;
        quint32 name;
        quint32 count;
    };
    static constexpr quint32 kTextCount = 0x80000000u;
    // A file's counts by stock slot (0: the file does not list the stock),
    // each a plain number plus one, or kTextCount with the id of a count that
    // is no plain number: packed in as few bits each as make the file
    // smallest (counts grow through the day: some 2 KB a file of 2,500 stocks
    // in the morning, 3 KB by the close), with those that do not fit (all
    // ones in their place) found by slot among the escaped. And the names
    // that differ from the slot's own, by slot.
    struct PackedCounts {
        int width = 0; // bits a count, at most kWidestPacking
        quint32 slotCount = 0;
        std::vector<quint8> bits; // low bits first, with room to read 32 bits at any count
        std::vector<std::pair<quint32, quint32>> escaped;

        // A count is read as the 32 bits from its first byte, up to seven bits in.
        static constexpr int kWidestPacking = 24;
        static_assert(kWidestPacking + 7 <= 32);
        static PackedCounts pack(const std::vector<quint32>& counts);
        quint32 count(quint32 slot) const;
        qint64 memoryUse() const;
    };
    struct FileRecord {
        State state = State::Unread;
        qint64 size = -1;
        QDateTime modified;
        PackedCounts counts;
        std::vector<std::pair<quint32, quint32>> otherNames;
    };
    struct Waiter {
        QSet<QString> missing;
        QPointer<QObject> context;
        std::function<void()> done;
    };
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(QStringView v) const { return qHash(v); }
    };
    struct ViewEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };

    bool isCurrent(const QString& fileName) const;
    // The file counts as being read from now on; the generation its reading has.
    quint64 beginReading(const QString& fileName);
    void read(const QString& fileName, quint64 generation, const SnapshotRead& snapshot);
    void finished(const QString& fileName, quint64 generation);
    quint32 intern(QStringView text);
    // The id of a text already known, or 0 (no text has id 0 but the empty one,
    // which is found by hashing).
    quint32 knownCode(size_t line, QStringView code) const;
    quint32 knownName(quint32 code, QStringView name) const;
    quint32 countOf(QStringView count) const;
    quint32 known(QStringView text) const;
    void remember(size_t line, const Entry& entry);
    quint32 slotOf(const Entry& entry);

    QString m_folder;
    QThreadPool m_pool;

    // Shared with the pool: guarded by m_lock.
    mutable QReadWriteLock m_lock;
    QHash<QString, FileRecord> m_files;
    QHash<QString, quint64> m_generations;
    std::unordered_map<QString, quint32, ViewHash, ViewEqual> m_ids;
    QStringList m_texts;
    // Files of a day list the same stocks in the same order with the same
    // names: these answer most look-ups without hashing. The code met last at
    // each line, the name met last with each code.
    std::vector<quint32> m_codeAtLine;
    std::vector<quint32> m_nameOfCode;
    // Each stock (code id) has a slot in every file's counts from the first
    // file that lists it on, and the name that line gave it.
    std::vector<quint32> m_slotOfCode; // slot + 1, 0: none yet
    std::vector<quint32> m_slotName;
    // Where each code's name comes from: the file and the name's id.
    struct NameSource {
        QString file;
        quint32 name = 0;
    };
    QHash<quint32, NameSource> m_stockNames;
    quint64 m_stockNamesVersion = 0;
    // stocks()'s answer, made again when the names have changed.
    mutable QMutex m_stockListLock;
    mutable QList<StockEntry> m_stockList;
    mutable quint64 m_stockListVersion = 0;

    // The index's thread only.
    QSet<QString> m_reading;
    std::vector<Waiter> m_waiters;
};

} // namespace vantorel
