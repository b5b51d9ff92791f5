/*
 * Turns raw crash reports in a folder into readable text. finish splits the raw bytes into
 * sections at the header lines "backtrace:", "modules:" and "last lines:". It collects the heading
 * text, the stack addresses, the module mappings and the log lines. describe then finds the
 * mapping each address falls in and works out its offset from that module's load address. It asks
 * ModuleSymbols for a function and source place. finishCrashReports runs this on each crash-*.raw
 * in name order and writes the .txt beside it, removing the raw file only once the text is
 * written.
 */
#include "log/CrashReport.h"

#include "log/ModuleSymbols.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <vector>

namespace vantorel {

namespace {

// One mapping of the process's map.
struct Mapping {
    // start is inclusive and end exclusive, as describe tests them; offset is the file offset
    // mapped at start.
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::uintptr_t offset = 0;
    QString path;
};

// Returns the demangled name only when __cxa_demangle reports status 0, else the name unchanged;
// free accepts the null it returns on failure.
QString demangled(const QString& name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name.toUtf8().constData(), nullptr, nullptr, &status);
    const QString result = status == 0 && text ? QString::fromUtf8(text) : name;
    std::free(text);
    return result;
}

QString describe(ModuleSymbols& symbols, const std::vector<Mapping>& maps, std::uintptr_t address,
                 bool returnAddress) {
    // The first mapping holding the address wins.
    const Mapping* hit = nullptr;
    for (const Mapping& m : maps) {
        if (address >= m.start && address < m.end) {
            hit = &m;
            break;
        }
    }
    const QString hex = QStringLiteral("0x%1").arg(address, 0, 16);
    // Anonymous memory, the stack, the heap: no file to read.
    if (!hit || !QFileInfo(hit->path).isAbsolute())
        return hex;
    // The module's load address: where its first bytes were mapped.
    std::uintptr_t base = hit->start - hit->offset;
    // A module is mapped in several pieces, and the piece at file offset 0 starts at its load
    // address. Example: a hit at 0x7f0000003000 with offset 0x2000, and a piece of the same path
    // at 0x7f0000000000 with offset 0: base 0x7f0000000000, so 0x7f0000003010 prints +0x3010.
    for (const Mapping& m : maps) {
        if (m.path == hit->path && m.offset == 0) {
            base = m.start;
            break;
        }
    }
    QString text = QStringLiteral("%1 %2+0x%3").arg(hex, hit->path).arg(address - base, 0, 16);
    // A return address points after its call: look up the call itself.
    const SourcePlace place = symbols.lookUp(hit->path, base, returnAddress ? address - 1 : address);
    if (!place.function.isEmpty())
        text += QStringLiteral(" ") + demangled(place.function);
    if (!place.file.isEmpty())
        text += QStringLiteral(" at %1:%2").arg(place.file).arg(place.line);
    return text;
}

// Lines before the first header are the heading. Lines that do not fit their section, such as a
// stack line without "0x", are skipped.
QString finish(const QByteArray& raw) {
    const QList<QByteArray> lines = raw.split('\n');
    enum class Section { Head, Stack, Modules, Lines } section = Section::Head;
    QStringList head;
    std::vector<std::uintptr_t> stack;
    std::vector<Mapping> maps;
    QStringList last;
    static const QRegularExpression mapLine(
        QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) \\S+ ([0-9a-f]+) \\S+ \\d+\\s*(.*)$"));
    for (const QByteArray& line : lines) {
        if (line == "backtrace:") {
            section = Section::Stack;
            continue;
        }
        if (line == "modules:") {
            section = Section::Modules;
            continue;
        }
        if (line == "last lines:") {
            section = Section::Lines;
            continue;
        }
        switch (section) {
        case Section::Head:
            if (!line.isEmpty())
                head << QString::fromUtf8(line);
            break;
        case Section::Stack:
            if (line.startsWith("0x"))
                stack.push_back(line.mid(2).toULongLong(nullptr, 16));
            break;
        case Section::Modules:
            // Captures start, end and offset in hex, then the path, which is empty for anonymous
            // memory.
            if (const QRegularExpressionMatch m = mapLine.match(QString::fromUtf8(line)); m.hasMatch())
                maps.push_back({m.captured(1).toULongLong(nullptr, 16),
                                m.captured(2).toULongLong(nullptr, 16),
                                m.captured(3).toULongLong(nullptr, 16), m.captured(4)});
            break;
        case Section::Lines:
            if (!line.isEmpty())
                last << QString::fromUtf8(line);
            break;
        }
    }
    // One instance serves every frame of the report.
    ModuleSymbols symbols;
    QString text = QStringLiteral("모르윅 프로그램(Vantorel)이 예기치 않게 종료되었습니다.\n") +
                   head.join(u'\n') + QStringLiteral("\n\nbacktrace:\n");
    // Frame 0 is looked up at its own address, and every later frame is looked up at its address
    // minus one.
    for (size_t i = 0; i < stack.size(); ++i) {
        text += QStringLiteral("#%1 ").arg(i) + describe(symbols, maps, stack[i], i > 0) + u'\n';
    }
    text += QStringLiteral("\nlast lines:\n") + last.join(u'\n') + u'\n';
    return text;
}

} // namespace

QStringList finishCrashReports(const QString& folder) {
    QStringList finished;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("crash-*.raw")}, QDir::Files, QDir::Name)) {
        QFile raw(dir.filePath(name));
        // A report is a few hundred KB; anything much larger is not one of ours.
        if (!raw.open(QIODevice::ReadOnly) || raw.size() > 16 * 1024 * 1024)
            continue;
        const QString text = finish(raw.readAll());
        raw.close();
        // "crash-X.raw" becomes "crash-X.txt": chopped(4) removes ".raw".
        const QString path = dir.filePath(name.chopped(4) + QStringLiteral(".txt"));
        QFile report(path);
        // On a failed open or write the raw file stays, so the next call tries it again.
        if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate) || report.write(text.toUtf8()) < 0)
            continue;
        report.close();
        QFile::remove(raw.fileName());
        finished << path;
    }
    return finished;
}

} // namespace vantorel
