// Where the string tests put a string in a GuardedPages buffer of two pages:
// ending right before the guard page, starting at offset 0 to 15 of the
// first page, or starting in the last 16 bytes of the first page so that its
// reads run into the readable second page.
#pragma once
#include <stdint.h>
#include <string>

#include "support/guard_page.h"

namespace kxtest {

// choice % 3 picks the kind of place, choice / 3 % 16 the offset, so that
// consecutive choices cover every kind at every alignment.
inline char *place(const GuardedPages &pages, const std::string &s, uint32_t choice) {
    const size_t page = size_t(pages.end() - pages.begin()) / 2;
    const size_t offset = choice / 3 % 16;
    switch (choice % 3) {
    case 0: return pages.place_at_end(s);
    case 1: return pages.place_at(offset, s);
    default: return pages.place_at(page - 16 + offset, s);
    }
}

}  // namespace kxtest
