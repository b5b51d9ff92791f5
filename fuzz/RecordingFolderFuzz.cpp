// A recording's file (a folder `follow` wrote) as a replay copies it: whatever the file holds, a file
// that is copied arrives byte for byte and loads as a snapshot of text, one
// that is not is reported by name and leaves nothing behind; every envelope a
// sound server sends (text in base64 lines) is copied.

#include "Envelope.h"
#include "FuzzSupport.h"
#include "snapshots/RecordingFolder.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QTemporaryDir>

using namespace vantorel;

namespace {

bool isSnapshotText(const QString& text) {
    return !text.contains(QChar(0)) && !text.contains(QChar::ReplacementCharacter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8* data, size_t size) {
    fuzz::ensureApplication();
    // Mode 0: the bytes are the archived file; otherwise they are the payload,
    // archived in the envelope the data server sends.
    const bool raw = fuzz::takeByte(data, size) % 2 == 0;
    const QByteArray input = fuzz::bytes(data, size);
    const QByteArray file = raw ? input : dataserver::encodeEnvelope(input);

    QTemporaryDir root;
    const QDir archive(root.filePath(QStringLiteral("archive")));
    fuzz::check(QDir().mkpath(archive.path()), "archive folder made");
    const QString buy = QStringLiteral("B20241127_0924.dat");
    const QString sell = QStringLiteral("S20241127_0924.dat");
    fuzz::writeFile(archive.filePath(buy), file);
    const QString dataFolder = root.filePath(QStringLiteral("replay/Data"));

    QStringList problems;
    const QStringList copied =
        RecordingFolder(archive.path()).copyMinute(QDate(2024, 11, 27), 924, dataFolder, &problems);

    // The sell file was never archived.
    fuzz::check(copied.isEmpty() || copied == QStringList{buy}, "only the archived file is copied",
                copied.join(u' '));
    fuzz::check(problems.size() == (copied.isEmpty() ? 2 : 1), "each file not copied is reported once",
                problems.join(u'\n'));
    fuzz::check(problems.last().startsWith(sell + u':'), "the missing file is named", problems.last());
    if (copied.isEmpty())
        fuzz::check(problems.first().startsWith(buy + u':'), "the refused file is named", problems.first());
    fuzz::check(QDir(dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) == copied,
                "the data folder holds exactly the copied files");
    const QStringList top =
        QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    fuzz::check(top == QStringList{QStringLiteral("archive")} ||
                    top == QStringList{QStringLiteral("archive"), QStringLiteral("replay")},
                "nothing is made outside the data folder", top.join(u' '));

    if (!copied.isEmpty()) {
        const QString path = QDir(dataFolder).filePath(buy);
        fuzz::check(fuzz::fileContents(path) == file, "a copied file arrives byte for byte");
        TextLines lines;
        fuzz::check(decodeSnapshot(path, lines), "a copied file loads", lines.toStringList().value(0));
        fuzz::check(isSnapshotText(lines.toStringList().join(u'\n')), "a copied file loads as text");
    }
    if (!raw && !input.isEmpty() && isSnapshotText(decodeSnapshotText(input)))
        fuzz::check(!copied.isEmpty(), "a sound server's envelope of text is copied");
    return 0;
}
