// Snapshot decoding: whatever the file holds, the loaded lines hold no line
// break, and a load that fails keeps the buffer and adds exactly one line. The
// envelope's base64 decoder gives what Qt's gives for the same bytes.

#include "Envelope.h"
#include "FuzzSupport.h"
#include "snapshots/Base64.h"
#include "snapshots/SnapshotFiles.h"
#include "snapshots/Utf8.h"

#include <QDir>
#include <QStringDecoder>
#include <QTemporaryDir>

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const quint8* data, size_t size) {
    fuzz::ensureApplication();
    static QTemporaryDir dir;
    // Mode 0: the bytes are the file as it lies on disk; otherwise they are the
    // payload, sent in the envelope the data server writes.
    const bool raw = fuzz::takeByte(data, size) % 2 == 0;
    const QByteArray input = fuzz::bytes(data, size);
    fuzz::check(decodeBase64(input) == QByteArray::fromBase64(input), "base64 decodes as Qt's does");
    QStringDecoder qt(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString qtText = qt.decode(input);
    const std::optional<QString> text = decodeStrictUtf8(input);
    fuzz::check(text.has_value() == !qt.hasError() && isStrictUtf8(input) == !qt.hasError() &&
                    (!text || *text == qtText),
                "strict UTF-8 decodes as Qt's decoder does");
    const QString path = QDir(dir.path()).filePath(QStringLiteral("B20241127_0924.dat"));
    fuzz::writeFile(path, raw ? input : dataserver::encodeEnvelope(input));
    const QStringList before{QStringLiteral("kept line 1"), QStringLiteral("kept line 2")};
    TextLines buffer{before[0], before[1]};
    const bool loaded = decodeSnapshot(path, buffer);
    const QStringList memo = buffer.toStringList();
    if (loaded) {
        for (const QString& line : memo)
            fuzz::check(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')),
                        "a loaded line holds no CR or LF", line);
    } else {
        fuzz::check(memo.size() == before.size() + 1 && memo.mid(0, before.size()) == before,
                    "a failed load keeps the buffer and adds one line");
        fuzz::check(memo.last().startsWith(QStringLiteral("파일 로드 중 오류 발생: ")),
                    "the added line is the error", memo.last());
    }
    return 0;
}
