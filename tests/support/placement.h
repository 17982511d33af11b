// Where the string tests put a string in a GuardedPages buffer of two pages:
// ending right before the guard page, starting at any offset modulo the
// widest block a variant of the lists reads, or starting in the last such
// block of the first page so that its reads run into the readable second
// page.
#pragma once
#include <stdint.h>
#include <string>

#include "strings/strings.h"
#include "support/guard_page.h"

namespace kxtest {

// The widest block of every variant of every level-chosen list.
constexpr unsigned widest_block() {
    unsigned widest = 0;
#define KXTEST_WIDEST_level(slot)             \
    for (const auto &v : kx::slot##_variants) \
        widest = widest > kx::block_width(v.flags) ? widest : kx::block_width(v.flags);
#define KXTEST_WIDEST_features(slot)
#define KXTEST_WIDEST(name, slot, choice, ...) KXTEST_WIDEST_##choice(slot)
    KX_DISPATCHED_EXPORTS(KXTEST_WIDEST)
#undef KXTEST_WIDEST
#undef KXTEST_WIDEST_features
#undef KXTEST_WIDEST_level
    return widest;
}
inline constexpr unsigned kWidestBlock = widest_block();

// The number of distinct choices of place(): every kind at every offset.
inline constexpr uint32_t kPlacements = 3 * kWidestBlock;

// choice % 3 picks the kind of place, choice / 3 % kWidestBlock the offset,
// so that consecutive choices cover every kind at every alignment.
inline char *place(const GuardedPages &pages, const std::string &s, uint32_t choice) {
    const size_t page = size_t(pages.end() - pages.begin()) / 2;
    const size_t offset = choice / 3 % kWidestBlock;
    switch (choice % 3) {
    case 0: return pages.place_at_end(s);
    case 1: return pages.place_at(offset, s);
    default: return pages.place_at(page - kWidestBlock + offset, s);
    }
}

}  // namespace kxtest
