/*
 * Finds function entries inside the loaded C library by pairing its load address with the symbol
 * table of a separate debug file. The constructor does all the work in order: probe address to
 * load base, base to build ID, build ID to file path, file to a list of names and values. A step
 * that fails records a reason and returns early. The lookups then only scan that list, adding the
 * base to go from name to address and subtracting it to go back.
 */
#include "libc_symbols.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <stdio.h>
#include <string.h>

namespace kxb {
namespace {

struct BuildIdSearch {
    uintptr_t base;
    std::string id;  // hex
};

// Callback for dl_iterate_phdr, where a nonzero return ends the walk. Other objects return 0; the
// matching one returns 1 even without a build ID, leaving id empty for the constructor to report.
int find_build_id(dl_phdr_info *info, size_t, void *data) {
    auto *s = static_cast<BuildIdSearch *>(data);
    if (info->dlpi_addr != s->base) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const size_t align = ph.p_align == 8 ? 8 : 4;
        const char *p = reinterpret_cast<const char *>(info->dlpi_addr + ph.p_vaddr);
        const char *end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto *n = reinterpret_cast<const ElfW(Nhdr) *>(p);
            const char *name = p + sizeof *n;
            const char *desc = name + ((n->n_namesz + align - 1) & ~(align - 1));
            if (n->n_type == NT_GNU_BUILD_ID && n->n_namesz == 4 && !memcmp(name, "GNU", 4)) {
                char hex[3];
                for (uint32_t k = 0; k < n->n_descsz; ++k) {
                    snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(desc[k])));
                    s->id += hex;
                }
                return 1;
            }
            p = desc + ((n->n_descsz + align - 1) & ~(align - 1));
        }
    }
    return 1;
}

// A file that can't be opened gives an empty vector, the same as an empty file; the constructor's
// size check catches both.
std::vector<char> read_file(const std::string &path) {
    std::vector<char> data;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return data;
    char buf[1 << 16];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + got);
    fclose(f);
    return data;
}

}  // namespace

LibcSymbols::LibcSymbols(const void *probe) {
    Dl_info info;
    if (!dladdr(probe, &info) || !info.dli_fname) {
        why_ = "the C library is not found";
        return;
    }
    base_ = reinterpret_cast<uintptr_t>(info.dli_fbase);
    BuildIdSearch search{base_, {}};
    dl_iterate_phdr(find_build_id, &search);
    // The path needs two digits for the directory and the rest for the file name: "ab12cd" becomes
    // "ab/12cd.debug".
    if (search.id.size() < 4) {
        why_ = "the C library has no build ID";
        return;
    }
    file_ = "/usr/lib/debug/.build-id/" + search.id.substr(0, 2) + "/" + search.id.substr(2) + ".debug";
    const std::vector<char> elf = read_file(file_);
    if (elf.size() < sizeof(ElfW(Ehdr))) {
        why_ = "no debugging symbols for the C library (libc6-dbg)";
        return;
    }
    const auto *eh = reinterpret_cast<const ElfW(Ehdr) *>(elf.data());
    // The headers are read with this process's own ELF types, so the file's class must match the
    // pointer size, and the section table must end within the file.
    if (memcmp(eh->e_ident, ELFMAG, SELFMAG) ||
        eh->e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        eh->e_shoff + size_t(eh->e_shnum) * sizeof(ElfW(Shdr)) > elf.size()) {
        why_ = "the C library's symbol file is not of this build";
        return;
    }
    const auto *sh = reinterpret_cast<const ElfW(Shdr) *>(elf.data() + eh->e_shoff);
    for (unsigned i = 0; i < eh->e_shnum; ++i) {
        // A symbol table's sh_link is the index of the section that holds its names.
        if (sh[i].sh_type != SHT_SYMTAB || sh[i].sh_link >= eh->e_shnum) continue;
        const ElfW(Shdr) &strs = sh[sh[i].sh_link];
        if (sh[i].sh_offset + sh[i].sh_size > elf.size() || strs.sh_offset + strs.sh_size > elf.size()) break;
        const auto *sym = reinterpret_cast<const ElfW(Sym) *>(elf.data() + sh[i].sh_offset);
        const size_t n = sh[i].sh_size / sizeof(ElfW(Sym));
        for (size_t k = 0; k < n; ++k) {
            // The low four bits of st_info are the symbol type. Indirect functions have a type of
            // their own, so resolvers are not listed, only plain functions with a nonzero value.
            if ((sym[k].st_info & 0xF) != STT_FUNC || !sym[k].st_value || sym[k].st_name >= strs.sh_size) continue;
            std::string name = elf.data() + strs.sh_offset + sym[k].st_name;
            // Drops a version suffix, so "memcpy@@GLIBC_2.14" is stored as "memcpy".
            if (const size_t at = name.find('@'); at != std::string::npos) name.resize(at);
            symbols_.push_back({name, uintptr_t(sym[k].st_value)});
        }
    }
    if (symbols_.empty()) {
        why_ = "the C library's symbol file has no function symbols";
        return;
    }
    // The file must describe the library that is loaded: where the dynamic
    // table binds memchr, the file names a function.
    const void *dyn = dlsym(RTLD_DEFAULT, "memchr");
    // A mismatch leaves symbols_ filled, so address() still answers; ok() is what tells.
    if (!dyn || name_at(dyn, "memchr").empty()) why_ = "the C library's symbols do not match the loaded library";
}

// If a name occurs more than once, the first in table order wins.
const void *LibcSymbols::address(const char *name) const {
    for (const auto &s : symbols_)
        if (s.name == name) return reinterpret_cast<const void *>(base_ + s.value);
    return nullptr;
}

std::string LibcSymbols::name_at(const void *entry, const char *hint) const {
    // Of the names at one address, a variant's own ("__strcmp_avx2") before
    // an alias ("__GI_strcmp"), and any before none.
    const uintptr_t value = reinterpret_cast<uintptr_t>(entry) - base_;
    const std::string own = std::string("__") + hint + "_";
    std::string best;
    int best_rank = 0;
    for (const auto &s : symbols_) {
        if (s.value != value) continue;
        // rfind(text, 0) is 0 only for a prefix. With hint "strcmp", "__strcmp_avx2" ranks 3,
        // "strcmp" 2 and "__GI_strcmp" 1.
        const int rank = s.name.rfind(own, 0) == 0                                            ? 3
                         : s.name.find(hint) != std::string::npos && s.name.rfind("__GI_", 0) ? 2
                                                                                              : 1;
        // The strict comparison keeps the first of equally ranked names; with no symbol at the
        // address the result stays empty.
        if (rank > best_rank) best = s.name, best_rank = rank;
    }
    return best;
}

}  // namespace kxb
