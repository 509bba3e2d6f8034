#pragma once
// The symbols an ELF64 file lists in one of its symbol tables: the dynamic
// one, which is what other modules can bind to, or the file's own full table
// (.symtab), which names every function and variable, hidden and local ones
// too. Release builds with debug information keep the full table.

#include <cstdint>
#include <string>
#include <vector>

struct ElfSymbol {
    std::string name;       // as linked: C++ names are mangled
    unsigned binding;       // STB_*
    unsigned type;          // STT_*
    bool defined;           // false for a symbol the file takes from elsewhere
    std::uint64_t address;  // in a shared object, the offset from where it is loaded
    std::uint64_t size;
};

enum class ElfSymbolTable { Dynamic, Full };

// False, with the reason in *error, when the file is not a readable ELF64
// file or holds no table of that kind.
bool readElfSymbols(const std::string& path, ElfSymbolTable table, std::vector<ElfSymbol>* symbols, std::string* error);
