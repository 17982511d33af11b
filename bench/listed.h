// The dispatched exports and their variants, as the library's registry
// gives them (dispatch/registry.h, which expands from the one list of
// dispatched exports): a variant or an export added there is a row here
// with no change to the bench.
#pragma once
#include <stdint.h>

#include <vector>

#include "dispatch/registry.h"

namespace kxb {

struct ListedVariant {
    const char *name;  // "avx2", "sse4.2", "byte"
    const void *fn;    // the internal copy's routine (bench/CMakeLists.txt)
    int32_t level;
};

struct ListedExport {
    const char *name;  // the export, looked up in the shared library by it
    std::vector<ListedVariant> variants;
};

// The exports whose variants the level chooses (the string functions);
// those chosen by other features (PhysicalSeedD) have no rows.
inline std::vector<ListedExport> listed_exports() {
    std::vector<ListedExport> all;
    for (uint32_t s = 0; s < kx::slot_view_count; ++s) {
        const kx::SlotView &v = kx::slot_views[s];
        ListedExport e{v.export_name, {}};
        bool by_level = true;
        for (uint32_t i = 0; i < v.variant_count(); ++i) {
            by_level = by_level && v.variant_level(i) >= 0;
            e.variants.push_back({v.variant_name(i), v.variant_address(i), v.variant_level(i)});
        }
        if (by_level) all.push_back(e);
    }
    return all;
}

}  // namespace kxb
