// Kx_strstr, Kx_strspn, Kx_strcspn and strCountInSet on strings and sets
// placed right before a guard page and across a page boundary.
#include <cstdio>
#include <cstring>

#include "korvan.h"
#include "support/guard_page.h"
#include "support/placement.h"
#include "support/random_strings.h"
#include "support/reference.h"
#include "support/test_seed.h"
#include "sweep/digest.h"

namespace {

bool search(kxdigest::Sink &sink) {
    kxtest::GuardedPages ps, pt;
    kxtest::StringMaker in(kxtest::test_seed(20));
    bool ok = true;
    auto check = [&](const char *what, unsigned n, uint64_t got, uint64_t want) {
        sink.add(got);
        if (got != want && ok) {
            std::fprintf(stderr, "search: %s, pair %u gives %llu, not %llu\n", what, n, (unsigned long long)got,
                         (unsigned long long)want);
            ok = false;
        }
    };
    for (unsigned n = 0; n < 3000; ++n) {
        const std::string s = in.make(80);
        // Needles and sets: a piece of s (often a match), or a fresh string
        // long enough to need several 16-byte chunks.
        std::string t = in.next() % 2 && !s.empty() ? s.substr(in.next() % s.size(), in.next() % 20) : in.make(40);
        if (in.next() % 4 == 0) t = in.variation(t);
        const size_t where = n % 3, os = in.next() % 16, ot = in.next() % 16;
        const char *x = kxtest::place(ps, s, uint32_t(where + 3 * os));
        const char *y = kxtest::place(pt, t, uint32_t(where + 3 * ot));
        const char *found = Kx_strstr(x, y);
        const char *want = std::strstr(x, y);
        check("Kx_strstr", n, found ? uint64_t(found - x) : ~0ull, want ? uint64_t(want - x) : ~0ull);
        check("Kx_strspn", n, Kx_strspn(x, y), kxtest::plain_strspn(x, y));
        check("Kx_strcspn", n, Kx_strcspn(x, y), kxtest::plain_strcspn(x, y));
        check("strCountInSet", n, strCountInSet(x, y), kxtest::plain_count_in_set(x, y));
    }
    return ok;
}

}  // namespace

KXDIGEST_PART(search, search);
