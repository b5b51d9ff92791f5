#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vantorel {

// The text of bytes that are well-formed UTF-8 as the Unicode standard defines
// it (no overlong forms, surrogates or code points past U+10FFFF, no sequence
// cut short), exactly as QStringDecoder's strict UTF-8 gives it with a
// byte-order mark kept as a character; nothing for any other bytes. Runs of
// ASCII are widened eight bytes at a time and a Hangul syllable's three bytes
// in one step, which a snapshot's lines are made of.
std::optional<QString> decodeStrictUtf8(QByteArrayView bytes);
// Whether decodeStrictUtf8 would give a text, without making it: 32 bytes at a
// time where the processor has AVX2.
bool isStrictUtf8(QByteArrayView bytes);

} // namespace vantorel
