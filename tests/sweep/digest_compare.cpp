// Kx_strcmp and Kx_stricmp on pairs placed right before a guard page, at a
// page start and straddling a page boundary.
#include <cstdio>

#include "korvan.h"
#include "support/guard_page.h"
#include "sweep/digest.h"

namespace {

int32_t plain_compare(const char *a, const char *b, bool fold) {
    auto f = [fold](uint8_t c) { return fold && c >= 'A' && c <= 'Z' ? c + 32 : int32_t(c); };
    size_t i = 0;
    while (a[i] && f(uint8_t(a[i])) == f(uint8_t(b[i]))) ++i;
    return f(uint8_t(a[i])) - f(uint8_t(b[i]));
}

bool compare(kxdigest::Sink &sink) {
    kxtest::GuardedPages pa, pb;
    const size_t page = size_t(pa.end() - pa.begin()) / 2;
    kxdigest::Inputs in(10);
    bool ok = true;
    for (unsigned n = 0; n < 3000; ++n) {
        const std::string a = in.string(70);
        const std::string b = in.variation(a);
        const size_t oa = in.next() % 16, ob = in.next() % 16;
        const char *x = n % 3 == 0 ? pa.place_at_end(a) : pa.place_at((n % 3 == 1 ? 0 : page - 16) + oa, a);
        const char *y = n % 3 == 0 ? pb.place_at_end(b) : pb.place_at((n % 3 == 1 ? 0 : page - 16) + ob, b);
        const int32_t r[] = {Kx_strcmp(x, y), Kx_strcmp(y, x), Kx_stricmp(x, y), Kx_stricmp(y, x)};
        const int32_t want[] = {plain_compare(x, y, false), plain_compare(y, x, false),
                                plain_compare(x, y, true), plain_compare(y, x, true)};
        for (int k = 0; k < 4; ++k) {
            sink.add_signed(r[k]);
            if (r[k] != want[k] && ok) {
                std::fprintf(stderr, "compare: pair %u, call %d gives %d, not %d\n", n, k, int(r[k]),
                             int(want[k]));
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace

KXDIGEST_PART(compare, compare);
