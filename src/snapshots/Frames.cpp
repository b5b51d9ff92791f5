/*
 * Builds and reads the fixed-size fields of the transfer frames. The name field is kNameSize bytes
 * of zero-padded UTF-8 and is read back with its ends trimmed. The length field is a little-endian
 * 64-bit value. refusalReason checks a received name before it becomes a file name, and returns an
 * empty string only when every check passes.
 */
#include "snapshots/Frames.h"

#include <QtEndian>

namespace vantorel::frames {

QByteArray nameField(const QString& name) {
    QByteArray field(kNameSize, '\0');
    const QByteArray utf8 = name.toUtf8();
    // A name longer than kNameSize bytes is cut at that byte count, which can split a multi-byte
    // UTF-8 character.
    std::copy_n(utf8.constData(), std::min(utf8.size(), kNameSize), field.data());
    return field;
}

QString nameFromField(QByteArrayView field) {
    const QString text = QString::fromUtf8(field);
    qsizetype first = 0;
    qsizetype last = text.size();
    // Code units up to 32, meaning the zero padding, controls and spaces, are trimmed from both
    // ends.
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

namespace {

bool isNameCharacter(QChar c, bool first) {
    const char16_t u = c.unicode();
    const bool letterOrDigit =
        (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
    // Letters, digits and underscores may appear anywhere, but dots and dashes only after the
    // first character, so no name starts with "." or "-".
    return letterOrDigit || u == u'_' || (!first && (u == u'.' || u == u'-'));
}

// Windows opens these as devices whatever the extension: "COM1.part" is the serial port.
bool isDeviceName(const QString& name) {
    // Only the part before the first dot counts, so "nul.tar.gz" gives "NUL".
    const QString base = name.section(QLatin1Char('.'), 0, 0).toUpper();
    if (base == QLatin1String("CON") || base == QLatin1String("PRN") || base == QLatin1String("AUX") ||
        base == QLatin1String("NUL"))
        return true;
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base.at(3) >= u'1' && base.at(3) <= u'9';
}

} // namespace

QString refusalReason(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("the server sent a file without a name");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("refused file name \"%1\"").arg(name);
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return QStringLiteral("refused file name \"%1\": it is a path").arg(name);
        if (c.unicode() < 32 || c.unicode() == 127)
            return QStringLiteral("refused file name \"%1\": it holds a control character").arg(name);
    }
    // A name longer than kLongestName fails here, as not a data file name, before its characters
    // are looked at.
    bool alphabet = name.size() <= kLongestName;
    for (qsizetype i = 0; alphabet && i < name.size(); ++i)
        alphabet = isNameCharacter(name.at(i), i == 0);
    if (!alphabet)
        return QStringLiteral("refused file name \"%1\": not a data file name").arg(name);
    if (name.endsWith(QLatin1Char('.')))
        return QStringLiteral("refused file name \"%1\": it ends in a dot").arg(name);
    if (isDeviceName(name))
        return QStringLiteral("refused file name \"%1\": a device name on Windows").arg(name);
    return {};
}

QByteArray encodeLength(qint64 length) {
    QByteArray bytes(kLengthSize, '\0');
    qToLittleEndian<qint64>(length, bytes.data());
    return bytes;
}

qint64 decodeLength(QByteArrayView bytes) {
    // Reads the first eight bytes as a little-endian signed value, the inverse of encodeLength.
    return qFromLittleEndian<qint64>(bytes.data());
}

} // namespace vantorel::frames
