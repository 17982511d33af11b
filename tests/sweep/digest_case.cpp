// Kx_strtolower, Kx_strtoupper and strcount_UTF8 on strings placed right
// before a guard page (a write past the terminator faults there) and at
// page offsets followed by bytes that must survive.
#include <cstdio>
#include <cstring>

#include "korvan.h"
#include "support/guard_page.h"
#include "sweep/digest.h"

namespace {

std::string plain_case(std::string s, bool upper) {
    for (char &c : s) {
        if (!upper && c >= 'A' && c <= 'Z') c = char(c + 32);
        if (upper && c >= 'a' && c <= 'z') c = char(c - 32);
    }
    return s;
}

size_t plain_utf8(const std::string &s) {
    size_t n = 0;
    for (char c : s) n += (uint8_t(c) & 0xC0) != 0x80;
    return n;
}

bool case_and_utf8(kxdigest::Sink &sink) {
    kxtest::GuardedPages pages;
    const size_t page = size_t(pages.end() - pages.begin()) / 2;
    kxdigest::Inputs in(30);
    bool ok = true;
    auto fail = [&](const char *what, unsigned n) {
        if (ok) std::fprintf(stderr, "case: %s wrong for string %u\n", what, n);
        ok = false;
    };
    for (unsigned n = 0; n < 3000; ++n) {
        const std::string s = in.string(80);
        const size_t where = n % 3, offset = in.next() % 16;
        for (int upper = 0; upper < 2; ++upper) {
            char *p = where == 0 ? pages.place_at_end(s)
                                 : pages.place_at((where == 1 ? 0 : page - 16) + offset, s);
            if (where != 0) std::memset(p + s.size() + 1, 'Q', 16);  // must stay as it is
            upper ? Kx_strtoupper(p) : Kx_strtolower(p);
            const std::string got(p, s.size());
            if (got != plain_case(s, upper) || p[s.size()] != 0) fail(upper ? "Kx_strtoupper" : "Kx_strtolower", n);
            if (where != 0 && std::string(p + s.size() + 1, 16) != std::string(16, 'Q')) fail("bytes after the terminator", n);
            for (char c : got) sink.add(uint8_t(c));
        }
        const char *p = where == 0 ? pages.place_at_end(s) : pages.place_at((where == 1 ? 0 : page - 16) + offset, s);
        const size_t count = strcount_UTF8(p);
        sink.add(count);
        if (count != plain_utf8(s)) fail("strcount_UTF8", n);
    }
    return ok;
}

}  // namespace

KXDIGEST_PART(case, case_and_utf8);
