// Kx_strtolower, Kx_strtoupper (in place: the terminator and the bytes after
// it must stay) and strcount_UTF8, on a.
#include "fuzz/string_fuzz.h"
#include "korvan.h"
#include "strings/strings.h"
#include "support/reference.h"

namespace {

// 0 when the conversion in place gave the expected bytes and left the
// terminator and what follows alone; 1 when the bytes are wrong; 2 when it
// wrote past the string.
template <typename Convert>
long long convert_check(const kxfuzz::Placed &p, bool upper, Convert convert) {
    char *s = p.a();
    convert(s);
    if (!p.tail_intact(s, p.sa)) return 2;
    return std::string(s, p.sa.size()) == kxtest::plain_case(p.sa, upper) ? 0 : 1;
}

void case_and_utf8(const kxfuzz::Placed &p) {
    kxfuzz::each_variant(
        p, "Kx_strtolower", kx::strtolower_variants, [&](auto fn) { return convert_check(p, false, fn); }, 0);
    kxfuzz::each_variant(
        p, "Kx_strtoupper", kx::strtoupper_variants, [&](auto fn) { return convert_check(p, true, fn); }, 0);
    kxfuzz::expect(p, "Kx_strtolower", convert_check(p, false, Kx_strtolower), 0);
    kxfuzz::expect(p, "Kx_strtoupper", convert_check(p, true, Kx_strtoupper), 0);

    const long long starts = (long long)kxtest::plain_utf8_count(p.sa.c_str());
    kxfuzz::each_variant(
        p, "strcount_UTF8", kx::count_utf8_variants, [&](auto fn) { return (long long)fn(p.a()); }, starts);
    kxfuzz::expect(p, "strcount_UTF8", (long long)strcount_UTF8(p.a()), starts);
}

}  // namespace

KXFUZZ_CASE(case, case_and_utf8);
