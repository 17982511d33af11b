// The invariant divisions against the hardware's division, on edge and
// pseudo-random divisors and dividends, and RoundD / RoundF under each
// rounding mode.
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "korvan.h"
#include "support/test_seed.h"
#include "sweep/digest.h"

namespace {

// Each prepared divisor is reused for 200 dividends and each quotient is compared with that of the
// / operator; only the first mismatch is printed, but every quotient is hashed.
bool division(kxdigest::Sink &sink) {
    std::mt19937 in(kxtest::test_seed(40));
    bool ok = true;
    auto check = [&](const char *what, int64_t d, int64_t x, uint32_t got, uint32_t want) {
        sink.add(got);
        if (got != want && ok) {
            std::fprintf(stderr, "division: %s %lld / %lld gives %u, not %u\n", what, (long long)x, (long long)d, got,
                         want);
            ok = false;
        }
    };
    const uint32_t edges[] = {1,           2,           3,          5,           6,           7,
                              10,          641,         0x7FFFFFFF, 0x80000000u, 0x80000001u, 0xFFFFFFFFu,
                              0xFFFFFFFEu, 0x55555555u, 0x10000,    0xFFFF};
    for (unsigned k = 0; k < 400; ++k) {
        uint32_t d = k < 16 ? edges[k] : in() >> (in() % 32);
        // Rounds 16 to 47 take each power of two from 1 to 0x80000000; k = 20 gives 1 << 4 = 16.
        if (k >= 16 && k < 48) d = 1u << (k - 16);
        // The random shift can leave 0, and x / d below would then divide by zero.
        if (d == 0) d = 1;
        DivisorU32 u;
        setdivisoru32(&u, d);
        // A larger d would turn negative as int32_t, so signed divisors stay within 1 to
        // 0x7FFFFFFF and INT32_MIN / -1, which overflows, never arises.
        const bool signed_ok = d <= 0x7FFFFFFFu;
        DivisorI32 s;
        if (signed_ok) setdivisori32(&s, int32_t(d));
        for (unsigned j = 0; j < 200; ++j) {
            // Among the first 16, even j flips the top bit of the edge and odd j keeps it: j = 0
            // gives 0x80000001, j = 1 gives 2.
            const uint32_t x = j < 16 ? edges[j] ^ (j & 1 ? 0 : 0x80000000u) : in();
            check("unsigned", d, x, dividefixedu32(&u, x), x / d);
            if (signed_ok)
                check("signed", d, int32_t(x), uint32_t(dividefixedi32(&s, int32_t(x))),
                      uint32_t(int32_t(x) / int32_t(d)));
        }
    }
    return ok;
}

// Has no reference to compare with, so it always returns true; a differing result shows only in
// the hash.
bool rounding(kxdigest::Sink &sink) {
    const double doubles[] = {0.0,
                              -0.0,
                              0.5,
                              1.5,
                              2.5,
                              -0.5,
                              -1.5,
                              -2.5,
                              0.49999999999999994,
                              1e9 + 0.5,
                              2147483647.0,
                              2147483647.5,
                              2147483648.0,
                              -2147483648.0,
                              -2147483648.5,
                              -2147483649.0,
                              1e300,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              4.9e-324,
                              123456.75};
    const int modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
    for (int mode : modes) {
        std::fesetround(mode);
        for (double d : doubles) {
            sink.add_signed(RoundD(d));
            sink.add_signed(RoundF(float(d)));
        }
    }
    // The rounding mode outlives this function and main runs its parts one after another, so later
    // ones would inherit FE_TOWARDZERO without this.
    std::fesetround(FE_TONEAREST);
    return true;
}

}  // namespace

KXDIGEST_PART(division, division);
KXDIGEST_PART(rounding, rounding);
