#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace vantorel {

// What a module's symbols and line tables tell of one address in it.
struct SourcePlace {
    QString function; // as the module names it (mangled for C++)
    QString file;
    int line = 0;
};

// Reads the modules a crashed run had loaded (ELF files through libdw on
// Linux, PE files' DWARF through libbacktrace on Windows), each once.
class ModuleSymbols {
public:
    ModuleSymbols();
    ~ModuleSymbols();
    ModuleSymbols(const ModuleSymbols&) = delete;
    ModuleSymbols& operator=(const ModuleSymbols&) = delete;

    // `address` as it was in the crashed run, in the module `path` that was
    // loaded at `base` then. Empty where the module tells nothing.
    SourcePlace lookUp(const QString& path, std::uintptr_t base, std::uintptr_t address);

private:
    struct Readers;
    std::unique_ptr<Readers> m_readers;
};

} // namespace vantorel
