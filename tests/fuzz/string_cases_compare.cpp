// Kx_strcmp (both variants) and Kx_stricmp, in both argument orders.
#include "dispatch/string_slots.h"
#include "fuzz/string_fuzz.h"
#include "korvan.h"
#include "strings/strings.h"

namespace {

int32_t plain_compare(const std::string &a, const std::string &b, bool fold) {
    auto f = [fold](uint8_t c) { return fold && c >= 'A' && c <= 'Z' ? c + 32 : int32_t(c); };
    const char *x = a.c_str(), *y = b.c_str();
    size_t i = 0;
    while (x[i] && f(uint8_t(x[i])) == f(uint8_t(y[i]))) ++i;
    return f(uint8_t(x[i])) - f(uint8_t(y[i]));
}

void compare(const kxfuzz::Placed &p) {
    for (int swap = 0; swap < 2; ++swap) {
        auto first = [&] { return swap ? p.b() : p.a(); };
        auto second = [&] { return swap ? p.a() : p.b(); };
        const std::string &x = swap ? p.sb : p.sa, &y = swap ? p.sa : p.sb;
        const int32_t want = plain_compare(x, y, false);
        kxfuzz::each_variant(p, "Kx_strcmp", kx::strcmp_variants,
                             [&](kx::StrcmpFn fn) { return fn(first(), second()); }, want);
        kxfuzz::expect(p, "Kx_strcmp", Kx_strcmp(first(), second()), want);
        const int32_t want_folded = plain_compare(x, y, true);
        kxfuzz::expect(p, "kx::stricmp", kx::stricmp(first(), second()), want_folded);
        kxfuzz::expect(p, "Kx_stricmp", Kx_stricmp(first(), second()), want_folded);
    }
}

}  // namespace

KXFUZZ_CASE(compare, compare);
