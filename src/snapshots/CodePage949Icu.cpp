#include "snapshots/CodePage949.h"

#include <QStringDecoder>

namespace vantorel {

QString decodeCodePage949(QByteArrayView bytes) {
    // "windows-949" is the real code page (Unified Hangul Code included); Qt's
    // "CP949" would be IBM-949.
    // The decoder holds back a lead byte at the very end instead of substituting
    // it; a line feed after it makes it decode (to the substitute) and is cut again.
    QStringDecoder cp949("windows-949", QStringDecoder::Flag::Stateless);
    QString text = cp949.decode(bytes.toByteArray() + '\n');
    text.chop(1);
    return text;
}

} // namespace vantorel
