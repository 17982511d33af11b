// Kx_strtolower, Kx_strtoupper and strcount_UTF8 on strings placed right
// before a guard page (a write past the terminator faults there) and at
// page offsets followed by bytes that must survive.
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

bool case_and_utf8(kxdigest::Sink &sink) {
    kxtest::GuardedPages pages;
    kxtest::StringMaker in(kxtest::test_seed(30));
    bool ok = true;
    auto fail = [&](const char *what, unsigned n) {
        if (ok) std::fprintf(stderr, "case: %s wrong for string %u\n", what, n);
        ok = false;
    };
    for (unsigned n = 0; n < 3000; ++n) {
        const std::string s = in.make(80);
        const uint32_t where = n % 3, choice = where + 3 * (in.next() % 16);
        for (int upper = 0; upper < 2; ++upper) {
            char *p = kxtest::place(pages, s, choice);
            if (where != 0) std::memset(p + s.size() + 1, 'Q', 16);  // must stay as it is
            upper ? Kx_strtoupper(p) : Kx_strtolower(p);
            const std::string got(p, s.size());
            if (got != kxtest::plain_case(s, upper) || p[s.size()] != 0)
                fail(upper ? "Kx_strtoupper" : "Kx_strtolower", n);
            if (where != 0 && std::string(p + s.size() + 1, 16) != std::string(16, 'Q'))
                fail("bytes after the terminator", n);
            for (char c : got) sink.add(uint8_t(c));
        }
        const char *p = kxtest::place(pages, s, choice);
        const size_t count = strcount_UTF8(p);
        sink.add(count);
        if (count != kxtest::plain_utf8_count(s.c_str())) fail("strcount_UTF8", n);
    }
    return ok;
}

}  // namespace

KXDIGEST_PART(case, case_and_utf8);
