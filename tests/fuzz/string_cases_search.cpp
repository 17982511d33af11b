// Kx_strstr, Kx_strspn, Kx_strcspn and strCountInSet: a is the haystack or
// the string, b the needle or the set.
#include "fuzz/string_fuzz.h"
#include "korvan.h"
#include "strings/strings.h"
#include "support/reference.h"

namespace {

void search(const kxfuzz::Placed &p) {
    // Each call works on a new copy, so a found pointer is turned into its distance from that
    // copy's start, with -1 for null. A match at the third byte gives 2, whatever the placement.
    auto offset = [](const char *h, const char *found) { return found ? (long long)(found - h) : -1; };
    const size_t at = kxtest::plain_strstr(p.sa.c_str(), p.sb.c_str());
    // The reference reports a miss as kNotFound, which is mapped to the same -1 that offset gives
    // for a null result.
    const long long found = at == kxtest::kNotFound ? -1 : (long long)at;
    kxfuzz::each_variant(
        p, "Kx_strstr", kx::strstr_variants,
        [&](auto fn) {
            // The copy's address is kept because the result must be measured from the very string
            // that was searched. Placing b afterwards writes to the other buffer and leaves h
            // intact.
            const char *h = p.a();
            return offset(h, fn(h, p.b()));
        },
        found);
    const char *h = p.a();
    kxfuzz::expect(p, "Kx_strstr", offset(h, Kx_strstr(h, p.b())), found);

    const char *s = p.sa.c_str(), *set = p.sb.c_str();
    const long long span = (long long)kxtest::plain_strspn(s, set);
    const long long cspan = (long long)kxtest::plain_strcspn(s, set);
    const long long count = (long long)kxtest::plain_count_in_set(s, set);
    kxfuzz::each_variant(
        p, "Kx_strspn", kx::strspn_variants, [&](auto fn) { return (long long)fn(p.a(), p.b()); }, span);
    kxfuzz::each_variant(
        p, "Kx_strcspn", kx::strcspn_variants, [&](auto fn) { return (long long)fn(p.a(), p.b()); }, cspan);
    kxfuzz::each_variant(
        p, "strCountInSet", kx::count_in_set_variants, [&](auto fn) { return (long long)fn(p.a(), p.b()); }, count);
    kxfuzz::expect(p, "Kx_strspn", (long long)Kx_strspn(p.a(), p.b()), span);
    kxfuzz::expect(p, "Kx_strcspn", (long long)Kx_strcspn(p.a(), p.b()), cspan);
    kxfuzz::expect(p, "strCountInSet", (long long)strCountInSet(p.a(), p.b()), count);
}

}  // namespace

// Registers during static initialization, before the fuzzer delivers its first input.
KXFUZZ_CASE(search, search);
