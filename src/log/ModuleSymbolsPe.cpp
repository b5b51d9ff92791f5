#include "log/ModuleSymbols.h"

#include <QFile>
#include <QtEndian>

#include <map>

#include <backtrace.h>

namespace vantorel {

namespace {

// Where the module's file asks to be loaded: its DWARF and its symbols give
// addresses as if it were loaded there.
std::uintptr_t preferredBase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray dos = file.read(64);
    if (dos.size() < 64 || !dos.startsWith("MZ"))
        return 0;
    const quint32 peOffset = qFromLittleEndian<quint32>(dos.constData() + 0x3c);
    if (!file.seek(peOffset))
        return 0;
    // The signature, the file header (20 bytes), then the optional header.
    const QByteArray header = file.read(4 + 20 + 32);
    if (header.size() < 56 || !header.startsWith(QByteArrayView("PE\0\0", 4)))
        return 0;
    const char* optional = header.constData() + 24;
    const quint16 magic = qFromLittleEndian<quint16>(optional);
    if (magic == 0x20b) // PE32+
        return qFromLittleEndian<quint64>(optional + 24);
    if (magic == 0x10b) // PE32
        return qFromLittleEndian<quint32>(optional + 28);
    return 0;
}

void ignoreError(void*, const char*, int) {}

int takeFirstLine(void* data, uintptr_t, const char* file, int line, const char* function) {
    auto* place = static_cast<SourcePlace*>(data);
    if (function)
        place->function = QString::fromUtf8(function);
    if (file) {
        place->file = QString::fromUtf8(file);
        place->line = line;
    }
    // The innermost frame of the address (an inlined function's) is enough.
    return 1;
}

void takeSymbol(void* data, uintptr_t, const char* name, uintptr_t, uintptr_t) {
    if (name)
        static_cast<SourcePlace*>(data)->function = QString::fromUtf8(name);
}

} // namespace

// libbacktrace keeps what it read of a module for the process's life (it has
// no call to let go of it): each module is read once, when a report is finished.
struct ModuleSymbols::Readers {
    struct Module {
        // The name libbacktrace opens the file by, when it first reads it.
        QByteArray fileName;
        backtrace_state* state = nullptr;
        std::uintptr_t preferredBase = 0;
    };
    std::map<QString, Module> modules;
};

ModuleSymbols::ModuleSymbols()
    : m_readers(std::make_unique<Readers>()) {}

ModuleSymbols::~ModuleSymbols() = default;

SourcePlace ModuleSymbols::lookUp(const QString& path, std::uintptr_t base, std::uintptr_t address) {
    SourcePlace place;
    auto [it, added] = m_readers->modules.try_emplace(path);
    Readers::Module& module = it->second;
    if (added) {
        module.preferredBase = preferredBase(path);
        // libbacktrace opens the file by its name in the system's code page,
        // and keeps the name to open it when it is first asked.
        module.fileName = QFile::encodeName(path);
        module.state = backtrace_create_state(module.fileName.constData(), 0, ignoreError, nullptr);
    }
    if (!module.state || module.preferredBase == 0)
        return place;
    const std::uintptr_t inFile = address - base + module.preferredBase;
    backtrace_pcinfo(module.state, inFile, takeFirstLine, ignoreError, &place);
    if (place.function.isEmpty())
        backtrace_syminfo(module.state, inFile, takeSymbol, ignoreError, &place);
    return place;
}

} // namespace vantorel
