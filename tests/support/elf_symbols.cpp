/*
 * Reads a whole ELF64 file into memory and walks its section headers for symbol tables of the
 * wanted kind, turning each entry into an ElfSymbol. Offsets and sizes from the file are checked
 * against the bytes read before they are followed. Failures up to the header check leave *symbols
 * as it was; later ones have already emptied it.
 */
#include "tests/support/elf_symbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

bool readElfSymbols(const std::string& path, ElfSymbolTable table, std::vector<ElfSymbol>* symbols, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Subtracts rather than adding offset and size, since their sum could wrap around. With 100
    // bytes, offset 90 and size 20 fail because 20 > 10.
    auto fits = [&](std::uint64_t offset, std::uint64_t size) {
        return offset <= bytes.size() && size <= bytes.size() - offset;
    };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header)) {
        *error = path + ": not an ELF file";
        return false;
    }
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        !fits(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr))) {
        *error = path + ": not a readable ELF64 file";
        return false;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));

    const std::uint32_t wanted = table == ElfSymbolTable::Dynamic ? SHT_DYNSYM : SHT_SYMTAB;
    bool found = false;
    symbols->clear();
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != wanted) {
            continue;
        }
        // A symbol table's sh_link is the index of the section holding its names, so it must be
        // checked before it is used as an index.
        if (section.sh_link >= sections.size() || !fits(section.sh_offset, section.sh_size) ||
            !fits(sections[section.sh_link].sh_offset, sections[section.sh_link].sh_size)) {
            *error = path + ": symbol table out of bounds";
            return false;
        }
        found = true;
        const Elf64_Shdr& names = sections[section.sh_link];
        // Entry 0 is the null symbol.
        for (std::uint64_t at = sizeof(Elf64_Sym); at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
            // A partial entry at the end is left out: with 24-byte entries and sh_size 60, only
            // the one at 24 is read, as 48 + 24 exceeds 60.
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + section.sh_offset + at, sizeof symbol);
            if (symbol.st_name >= names.sh_size) {
                continue;
            }
            const char* name = bytes.data() + names.sh_offset + symbol.st_name;
            // strnlen stops at the end of the name table, even if the last name has no terminator.
            symbols->push_back({std::string(name, strnlen(name, names.sh_size - symbol.st_name)),
                                ELF64_ST_BIND(symbol.st_info), ELF64_ST_TYPE(symbol.st_info),
                                symbol.st_shndx != SHN_UNDEF, symbol.st_value, symbol.st_size});
        }
    }
    if (!found) {
        *error = path +
                 (table == ElfSymbolTable::Dynamic ? ": no dynamic symbol table" : ": no symbol table (stripped?)");
        return false;
    }
    return true;
}
