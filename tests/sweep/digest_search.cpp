// Kx_strstr, Kx_strspn, Kx_strcspn and strCountInSet on strings and sets
// placed right before a guard page and across a page boundary.
#include <cstdio>
#include <cstring>

#include "korvan.h"
#include "support/guard_page.h"
#include "sweep/digest.h"

namespace {

bool in_set(char c, const char *set) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

size_t plain_span(const char *s, const char *set, bool inside) {
    size_t n = 0;
    while (s[n] && in_set(s[n], set) == inside) ++n;
    return n;
}

size_t plain_count(const char *s, const char *set) {
    size_t n = 0;
    for (; *s; ++s) n += in_set(*s, set);
    return n;
}

bool search(kxdigest::Sink &sink) {
    kxtest::GuardedPages ps, pt;
    const size_t page = size_t(ps.end() - ps.begin()) / 2;
    kxdigest::Inputs in(20);
    bool ok = true;
    auto check = [&](const char *what, unsigned n, uint64_t got, uint64_t want) {
        sink.add(got);
        if (got != want && ok) {
            std::fprintf(stderr, "search: %s, pair %u gives %llu, not %llu\n", what, n,
                         (unsigned long long)got, (unsigned long long)want);
            ok = false;
        }
    };
    for (unsigned n = 0; n < 3000; ++n) {
        const std::string s = in.string(80);
        // Needles and sets: a piece of s (often a match), or a fresh string
        // long enough to need several 16-byte chunks.
        std::string t = in.next() % 2 && !s.empty() ? s.substr(in.next() % s.size(), in.next() % 20)
                                                   : in.string(40);
        if (in.next() % 4 == 0) t = in.variation(t);
        const size_t where = n % 3, os = in.next() % 16, ot = in.next() % 16;
        const char *x = where == 0 ? ps.place_at_end(s) : ps.place_at((where == 1 ? 0 : page - 16) + os, s);
        const char *y = where == 0 ? pt.place_at_end(t) : pt.place_at((where == 1 ? 0 : page - 16) + ot, t);
        const char *found = Kx_strstr(x, y);
        const char *want = std::strstr(x, y);
        check("Kx_strstr", n, found ? uint64_t(found - x) : ~0ull, want ? uint64_t(want - x) : ~0ull);
        check("Kx_strspn", n, Kx_strspn(x, y), plain_span(x, y, true));
        check("Kx_strcspn", n, Kx_strcspn(x, y), plain_span(x, y, false));
        check("strCountInSet", n, strCountInSet(x, y), plain_count(x, y));
    }
    return ok;
}

}  // namespace

KXDIGEST_PART(search, search);
