/*
 * Looks up the symbol and source line of an address in a crashed run's ELF modules through
 * libdwfl. One Dwfl session per ModuleSymbols is held in Readers. lookUp reports each module path
 * into that session at its first use, caches the module by path, then asks it for the symbol name
 * and the line record.
 */
#include "log/ModuleSymbols.h"

#include <QFile>

#include <map>

#include <elfutils/libdwfl.h>

namespace vantorel {

struct ModuleSymbols::Readers {
    Readers() {
        static char* debugPath = nullptr;
        // Static because the session keeps a pointer to these callbacks for its whole life; files
        // are found by build ID and debug info by the standard search.
        static const Dwfl_Callbacks callbacks{dwfl_build_id_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                              &debugPath};
        dwfl = dwfl_begin(&callbacks);
    }
    ~Readers() {
        if (dwfl)
            dwfl_end(dwfl);
    }
    Dwfl* dwfl = nullptr;
    std::map<QString, Dwfl_Module*> modules;
};

ModuleSymbols::ModuleSymbols()
    : m_readers(std::make_unique<Readers>()) {}

ModuleSymbols::~ModuleSymbols() = default;

SourcePlace ModuleSymbols::lookUp(const QString& path, std::uintptr_t base, std::uintptr_t address) {
    SourcePlace place;
    // When dwfl_begin failed, this stays null and every lookup gives an empty place.
    if (!m_readers->dwfl)
        return place;
    // operator[] adds a null entry on first use, so a module that could not be reported is tried
    // again at the next lookup of its path.
    Dwfl_Module*& module = m_readers->modules[path];
    if (!module) {
        const QByteArray file = QFile::encodeName(path);
        module = dwfl_report_elf(m_readers->dwfl, file.constData(), file.constData(), -1, base, false);
        dwfl_report_end(m_readers->dwfl, nullptr, nullptr);
    }
    if (!module)
        return place;
    if (const char* name = dwfl_module_addrname(module, address))
        place.function = QString::fromUtf8(name);
    if (Dwfl_Line* line = dwfl_module_getsrc(module, address)) {
        int lineNumber = 0;
        if (const char* file = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr)) {
            place.file = QString::fromUtf8(file);
            place.line = lineNumber;
        }
    }
    return place;
}

} // namespace vantorel
