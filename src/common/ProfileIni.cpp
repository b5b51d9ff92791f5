/*
 * Edits INI files as a list of lines, each keeping its raw bytes beside its decoded text, so that
 * matching works on text while writing only joins the raw bytes. readIni decodes the file once, as
 * UTF-8 or as Latin-1 when validation fails, and notes its newline. findSection and isKeyLine find
 * a key, makeLine and insertLine build changed lines in the file's encoding, and writeIni saves
 * through QSaveFile. Writers read through readIniForWriting, which throws instead of handing back
 * an empty file when the real one could not be read.
 */
#include "common/ProfileIni.h"

#include "common/BoundedFile.h"
#include "common/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <optional>

namespace vantorel {

namespace {

// One line as it stands in the file, and its text for matching.
struct IniLine {
    QByteArray raw; // with its line ending, if it has one
    QString text;   // decoded, without line ending or byte-order mark
};

// The file's lines. Lines that are not changed are written back byte for
// byte; a changed or new line is written in the file's own encoding.
struct IniText {
    QList<IniLine> lines;
    // Kept for new lines when the file has no line ending at all, for example when it is empty or
    // a single line.
    QByteArray newline = "\r\n";
    // True when the bytes after an optional UTF-8 BOM fail UTF-8 validation; every line is then
    // decoded and encoded as Latin-1.
    bool latin1 = false;

    QStringList texts() const {
        QStringList t;
        for (const IniLine& l : lines)
            t << l.text;
        return t;
    }
};

// A missing file reads as empty. One that exists but cannot be read is an
// error: writing it would replace what could not be seen.
std::optional<IniText> readIni(const QString& path, QString* error) {
    IniText ini;
    QFile file(path);
    if (!file.exists())
        return ini;
    if (!file.open(QIODevice::ReadOnly)) {
        // errno is read straight after the failed open: a folder at the path, then EACCES or
        // EPERM, each gets its own message; anything else gets Qt's text.
        const bool denied = errno == EACCES || errno == EPERM;
        *error = QFileInfo(path).isDir() ? QStringLiteral("같은 이름의 폴더가 있습니다")
                 : denied                ? QStringLiteral("읽기 권한이 없습니다")
                                         : file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bom = "\xEF\xBB\xBF";
    // Pure ASCII is valid UTF-8, so such a file stays UTF-8.
    ini.latin1 = !QByteArrayView(bytes).sliced(bytes.startsWith(bom) ? bom.size() : 0).isValidUtf8();
    // One CRLF anywhere makes CRLF the ending for new lines, even in a mixed file.
    if (bytes.contains("\r\n"))
        ini.newline = "\r\n";
    else if (bytes.contains('\n'))
        ini.newline = "\n";
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        // Each line runs up to and including its '\n', and the last may have none: "a\r\nb" gives
        // "a\r\n" and "b".
        end = end < 0 ? bytes.size() : end + 1;
        IniLine line{bytes.mid(from, end - from), {}};
        QByteArray content = line.raw;
        if (content.endsWith('\n'))
            content.chop(1);
        if (content.endsWith('\r'))
            content.chop(1);
        // Only the first line can carry the BOM; it is kept in raw, so it is written back.
        if (from == 0 && content.startsWith(bom))
            content.remove(0, bom.size());
        line.text = ini.latin1 ? QString::fromLatin1(content) : QString::fromUtf8(content);
        ini.lines << line;
        from = end;
    }
    return ini;
}

Error writeError(const QString& path, const QString& reason) {
    return Error(QStringLiteral("설정 파일에 쓸 수 없습니다: %1 (%2)").arg(path, reason));
}

IniText readIniForWriting(const QString& path) {
    QString error;
    std::optional<IniText> ini = readIni(path, &error);
    if (!ini)
        throw Error(QStringLiteral("설정 파일을 읽을 수 없어 쓰지 않습니다: %1 (%2)").arg(path, error));
    return *ini;
}

// A changed or new line, in the file's encoding.
IniLine makeLine(const IniText& ini, const QString& path, const QString& text) {
    if (ini.latin1) {
        // Latin-1 holds code points up to 0xFF only; anything above would be lost, so the write
        // throws instead.
        for (const QChar c : text) {
            if (c.unicode() > 0xFF)
                throw writeError(path, QStringLiteral("파일의 문자 인코딩으로 쓸 수 없는 글자가 있습니다"));
        }
        return {text.toLatin1() + ini.newline, text};
    }
    return {text.toUtf8() + ini.newline, text};
}

void insertLine(IniText& ini, qsizetype at, IniLine line) {
    // The line before may be the file's last one, without a line ending.
    if (at > 0 && !ini.lines[at - 1].raw.endsWith('\n'))
        ini.lines[at - 1].raw += ini.newline;
    ini.lines.insert(at, std::move(line));
}

std::optional<QString> sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

bool isKeyLine(const QString& line, const QString& key) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // eq > 0 skips lines that start with '='; the key is trimmed and compared without case, so "
    // Name =x" matches "name".
    return eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

// Index range [first, end) of the section's body, or nullopt when it is missing.
std::optional<std::pair<qsizetype, qsizetype>> findSection(const QStringList& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name || name->compare(section, Qt::CaseInsensitive) != 0)
            continue;
        // The body runs to the next header or to the end; only the first section of that name is
        // ever used.
        qsizetype end = i + 1;
        while (end < lines.size() && !sectionName(lines[end]))
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

QString unquote(const QString& raw) {
    const QString v = raw.trimmed();
    // Only a matching pair is removed: 'a' gives a, while "a' stays as it is; blanks inside the
    // quotes stay.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

void writeIni(const QString& path, const IniText& ini) {
    QSaveFile file(path);
    QByteArray bytes;
    for (const IniLine& line : ini.lines)
        bytes += line.raw;
    // QSaveFile writes elsewhere first and commit() puts the result in place, so a failed write
    // leaves the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw writeError(path, whyNotWritten(path, file.errorString()));
}

} // namespace

QString readProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& fallback) {
    QString error;
    const std::optional<IniText> ini = readIni(file, &error);
    if (!ini)
        return fallback;
    const QStringList lines = ini->texts();
    const auto range = findSection(lines, section);
    if (!range)
        return fallback;
    for (qsizetype i = range->first; i < range->second; ++i) {
        // The first matching key of the section wins, and its value is everything after its first
        // '='.
        if (isKeyLine(lines[i], key))
            return unquote(lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1));
    }
    return fallback;
}

bool writeProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value) {
    if (value.contains(u'\r') || value.contains(u'\n'))
        return false;
    IniText ini = readIniForWriting(file);
    const QStringList lines = ini.texts();
    // The value is always quoted, so unquote gives it back: a"b is written as key="a"b" and reads
    // back as a"b.
    const IniLine line = makeLine(ini, file, key + QLatin1String("=\"") + value + QLatin1Char('"'));
    const auto range = findSection(lines, section);
    if (!range) {
        insertLine(ini, ini.lines.size(), makeLine(ini, file, QLatin1Char('[') + section + QLatin1Char(']')));
        insertLine(ini, ini.lines.size(), line);
    } else {
        qsizetype at = -1;
        // Only the first matching line is replaced; later duplicates stay.
        for (qsizetype i = range->first; i < range->second && at < 0; ++i) {
            if (isKeyLine(lines[i], key))
                at = i;
        }
        if (at >= 0) {
            // The line keeps its own ending.
            const bool ended = ini.lines[at].raw.endsWith('\n');
            ini.lines[at] = line;
            // makeLine always adds a newline; taking it off keeps a last line without an ending
            // that way.
            if (!ended)
                ini.lines[at].raw.chop(ini.newline.size());
        } else {
            // After the section's last non-blank line, so blank separators stay put.
            qsizetype end = range->second;
            while (end > range->first && lines[end - 1].trimmed().isEmpty())
                --end;
            insertLine(ini, end, line);
        }
    }
    writeIni(file, ini);
    return true;
}

void removeProfileKey(const QString& file, const QString& section, const QString& key) {
    IniText ini = readIniForWriting(file);
    const QStringList lines = ini.texts();
    const auto range = findSection(lines, section);
    if (!range)
        return;
    bool removed = false;
    // Walking backwards keeps the indices still to visit valid while removing; every matching line
    // of the section goes.
    for (qsizetype i = range->second - 1; i >= range->first; --i) {
        if (isKeyLine(lines[i], key)) {
            ini.lines.removeAt(i);
            removed = true;
        }
    }
    if (removed)
        writeIni(file, ini);
}

} // namespace vantorel
