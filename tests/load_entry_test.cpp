// The load entry of the shared library itself: the ELF entry point it was
// linked with (which the Linux loader never calls, so nothing runs at load),
// called in the loaded library for every reason a loader gives.
//
// usage: load_entry_test LIBRARY
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>

#include <initializer_list>

namespace {

using LoadEntry = int32_t (*)(void *module, uint32_t reason, void *reserved);

#if defined(__x86_64__)
using Header = Elf64_Ehdr;
#else
using Header = Elf32_Ehdr;
#endif

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    FILE *f = fopen(argv[1], "rb");
    Header h;
    if (!f || fread(&h, sizeof h, 1, f) != 1) {
        fprintf(stderr, "FAIL: cannot read the ELF header of %s\n", argv[1]);
        return 1;
    }
    fclose(f);
    if (h.e_entry == 0) {
        fprintf(stderr, "FAIL: %s has no entry point: its load entry was not linked\n", argv[1]);
        return 1;
    }
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    link_map *map = nullptr;
    if (!lib || dlinfo(lib, RTLD_DI_LINKMAP, &map) != 0) {
        fprintf(stderr, "FAIL: dlopen %s: %s\n", argv[1], dlerror());
        return 1;
    }
    const auto entry = reinterpret_cast<LoadEntry>(map->l_addr + h.e_entry);
    int failures = 0;
    // Process detach, process attach, thread attach, thread detach, and a
    // reason no loader gives.
    for (uint32_t reason : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
        const int32_t r = entry(lib, reason, nullptr);
        printf("load entry, reason %u: %d\n", unsigned(reason), int(r));
        if (r != 1) ++failures;
    }
    if (failures) fprintf(stderr, "FAIL: the load entry refused %d reasons\n", failures);
    return failures ? 1 : 0;
}
