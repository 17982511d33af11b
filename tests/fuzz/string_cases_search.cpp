// Kx_strstr, Kx_strspn, Kx_strcspn and strCountInSet: a is the haystack or
// the string, b the needle or the set.  The variant lists' names follow
// dispatch/string_slots.h (strcmp_variants); adjust them here if they differ.
#include <cstring>

#include "dispatch/string_slots.h"
#include "fuzz/string_fuzz.h"
#include "korvan.h"

namespace {

bool in_set(char c, const std::string &set) { return c != 0 && set.find(c) != std::string::npos; }

long long plain_span(const std::string &s, const std::string &set, bool inside) {
    size_t n = 0;
    while (n < s.size() && in_set(s[n], set) == inside) ++n;
    return (long long)n;
}

long long plain_count(const std::string &s, const std::string &set) {
    long long n = 0;
    for (char c : s) n += in_set(c, set);
    return n;
}

// Offset of the match from the haystack, -1 for none.
long long plain_find(const std::string &h, const std::string &n) {
    const size_t at = h.find(n);
    return at == std::string::npos ? -1 : (long long)at;
}

void search(const kxfuzz::Placed &p) {
    auto offset = [](const char *h, const char *found) { return found ? (long long)(found - h) : -1; };
    const long long found = plain_find(p.sa, p.sb);
    kxfuzz::each_variant(p, "Kx_strstr", kx::strstr_variants, [&](auto fn) {
        const char *h = p.a();
        return offset(h, fn(h, p.b()));
    }, found);
    const char *h = p.a();
    kxfuzz::expect(p, "Kx_strstr", offset(h, Kx_strstr(h, p.b())), found);

    const long long span = plain_span(p.sa, p.sb, true), cspan = plain_span(p.sa, p.sb, false);
    const long long count = plain_count(p.sa, p.sb);
    kxfuzz::each_variant(p, "Kx_strspn", kx::strspn_variants, [&](auto fn) { return (long long)fn(p.a(), p.b()); }, span);
    kxfuzz::each_variant(p, "Kx_strcspn", kx::strcspn_variants, [&](auto fn) { return (long long)fn(p.a(), p.b()); }, cspan);
    kxfuzz::each_variant(p, "strCountInSet", kx::count_in_set_variants,
                         [&](auto fn) { return (long long)fn(p.a(), p.b()); }, count);
    kxfuzz::expect(p, "Kx_strspn", (long long)Kx_strspn(p.a(), p.b()), span);
    kxfuzz::expect(p, "Kx_strcspn", (long long)Kx_strcspn(p.a(), p.b()), cspan);
    kxfuzz::expect(p, "strCountInSet", (long long)strCountInSet(p.a(), p.b()), count);
}

}  // namespace

KXFUZZ_CASE(search, search);
