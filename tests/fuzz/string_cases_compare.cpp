// Kx_strcmp and Kx_stricmp, every variant and the export, in both argument
// orders.
#include "fuzz/string_fuzz.h"
#include "korvan.h"
#include "strings/strings.h"
#include "support/reference.h"

namespace {

void compare(const kxfuzz::Placed &p) {
    for (int swap = 0; swap < 2; ++swap) {
        // Every call writes a fresh copy, and a and b have separate buffers, so the two calls may
        // run in either order. Swapping exchanges the buffers as well as the operands.
        auto first = [&] { return swap ? p.b() : p.a(); };
        auto second = [&] { return swap ? p.a() : p.b(); };
        const std::string &x = swap ? p.sb : p.sa, &y = swap ? p.sa : p.sb;
        // Results are checked for equality, not just sign, so a variant returning 2 where the
        // reference returns 1 is a mismatch.
        const int32_t want = kxtest::plain_strcmp(x.c_str(), y.c_str());
        kxfuzz::each_variant(
            p, "Kx_strcmp", kx::strcmp_variants, [&](kx::StrcmpFn fn) { return fn(first(), second()); }, want);
        kxfuzz::expect(p, "Kx_strcmp", Kx_strcmp(first(), second()), want);
        const int32_t want_folded = kxtest::plain_stricmp(x.c_str(), y.c_str());
        kxfuzz::each_variant(
            p, "Kx_stricmp", kx::stricmp_variants, [&](kx::StrcmpFn fn) { return fn(first(), second()); }, want_folded);
        kxfuzz::expect(p, "Kx_stricmp", Kx_stricmp(first(), second()), want_folded);
    }
}

}  // namespace

KXFUZZ_CASE(compare, compare);
