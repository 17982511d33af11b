// Kx_strcmp and Kx_stricmp on pairs placed right before a guard page, at a
// page start and straddling a page boundary.
#include <cstdio>

#include "korvan.h"
#include "support/guard_page.h"
#include "support/placement.h"
#include "support/random_strings.h"
#include "support/reference.h"
#include "support/test_seed.h"
#include "sweep/digest.h"

namespace {

// Hashes the exact return values, not just their signs, so two variants must agree on the byte
// difference itself.
bool compare(kxdigest::Sink &sink) {
    kxtest::GuardedPages pa, pb;
    kxtest::StringMaker in(kxtest::test_seed(10));
    bool ok = true;
    for (unsigned n = 0; n < 3000; ++n) {
        const std::string a = in.make(70);
        const std::string b = in.variation(a);
        const size_t oa = in.next() % 16, ob = in.next() % 16;
        // Both strings share the placement kind n % 3, but each draws its own offset from 0 to 15:
        // n = 4 with oa = 5 passes 1 + 15 = 16. Unequal offsets give the two strings different
        // alignments.
        const char *x = kxtest::place(pa, a, uint32_t(n % 3 + 3 * oa));
        const char *y = kxtest::place(pb, b, uint32_t(n % 3 + 3 * ob));
        const int32_t r[] = {Kx_strcmp(x, y), Kx_strcmp(y, x), Kx_stricmp(x, y), Kx_stricmp(y, x)};
        const int32_t want[] = {kxtest::plain_strcmp(x, y), kxtest::plain_strcmp(y, x), kxtest::plain_stricmp(x, y),
                                kxtest::plain_stricmp(y, x)};
        for (int k = 0; k < 4; ++k) {
            // Comes before the check, so the hash covers every result even after a mismatch has
            // been printed.
            sink.add_signed(r[k]);
            if (r[k] != want[k] && ok) {
                std::fprintf(stderr, "compare: pair %u, call %d gives %d, not %d\n", n, k, int(r[k]), int(want[k]));
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace

KXDIGEST_PART(compare, compare);
