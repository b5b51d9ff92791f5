#pragma once

#include <QByteArrayView>
#include <QString>

namespace vantorel {

// Bytes of code page 949 (Unified Hangul Code, Windows' Korean code page) as
// text, the whole of them: where bytes do not decode, U+FFFD stands for them,
// as ICU's "windows-949" has it. A lead byte followed by a byte that may trail
// (40-FE, not 7F) stands with it for one character or one U+FFFD; followed by
// any other byte, or by none, it is one U+FFFD and that byte is read on its own.
// 80 and FF alone are U+0080 and U+F8F7. Linux decodes through ICU, Windows
// through its own code page; the two give the same text for every pair of bytes.
QString decodeCodePage949(QByteArrayView bytes);

} // namespace vantorel
