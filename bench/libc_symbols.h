// The C library's own string variants, called in this process by address.
// Its resolvers bind one variant per function (AVX2 on current processors);
// the others are local symbols, which its debugging symbols (Debian's
// libc6-dbg, found by the loaded library's build ID) name.  A symbol's
// value plus the library's load address is the variant's entry.
#pragma once
#include <string>
#include <vector>

namespace kxb {

class LibcSymbols {
  public:
    // Reads the symbols of the C library that holds `probe` (an address
    // inside it); on failure why() says what was missing.
    explicit LibcSymbols(const void *probe);

    bool ok() const { return why_.empty(); }
    const std::string &why() const { return why_; }
    const std::string &file() const { return file_; }

    // The entry of a named function, or null.
    const void *address(const char *name) const;
    // The name of the function at an entry (hint: the function's name in
    // the C library, "strcmp").
    std::string name_at(const void *entry, const char *hint) const;

  private:
    struct Symbol {
        std::string name;
        uintptr_t value;
    };
    std::vector<Symbol> symbols_;
    uintptr_t base_ = 0;
    std::string file_, why_;
};

}  // namespace kxb
