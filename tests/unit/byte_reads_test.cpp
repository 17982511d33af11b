// The variants listed as reading bytes, not blocks, read no byte after the
// one where they stop: at every length, each string they take ends right
// before an inaccessible page, its terminator the last readable byte; and
// where an export stops before a terminator (the first difference of two
// strings, the first byte that ends a span), that byte is the last readable
// one and no terminator follows.  A read one byte further faults.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "strings/strings.h"
#include "support/guard_page.h"
#include "support/placement.h"
#include "support/random_strings.h"
#include "support/reference.h"
#include "support/test_seed.h"
#include "support/variant_test.h"

namespace {

// The longest string: past a few of the widest blocks, so that a variant
// listed wrongly as reading bytes meets a page end mid-block.
constexpr size_t kLongest = 4 * kxtest::kWidestBlock + 3;

// bytes copied so that their last byte is the last readable one, with no
// terminator after it.
const char *place_unterminated(const kxtest::GuardedPages &pages, const std::string &bytes) {
    char *p = pages.end() - bytes.size();
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// Two strings before two guard pages, and strings of every length.
struct Fixture {
    kxtest::GuardedPages first, second;
    kxtest::StringMaker maker;
    explicit Fixture(uint32_t seed) : maker(seed) {}
    std::string of_length(size_t n, const std::string &alphabet) {
        std::string s;
        while (s.size() < n) s += maker.make(n - s.size(), alphabet);
        return s;
    }
};

using Check = std::function<void(Fixture &, size_t length)>;

Check compare_check(kx::StrcmpFn fn, bool fold) {
    return [fn, fold](Fixture &f, size_t n) {
        const auto reference = fold ? kxtest::plain_stricmp : kxtest::plain_strcmp;
        const std::string a = f.of_length(n, "aAbB"), b = fold ? kxtest::plain_upper(a) : a;
        EXPECT_EQ(fn(f.first.place_at_end(a), f.second.place_at_end(b)), reference(a.c_str(), b.c_str()));
        if (n == 0) return;
        // They differ in their last bytes, which end the readable pages.
        std::string c = a, d = b;
        c.back() = 'x', d.back() = 'y';
        EXPECT_EQ(fn(place_unterminated(f.first, c), place_unterminated(f.second, d)), reference(c.c_str(), d.c_str()));
    };
}

Check strstr_check(kx::StrstrFn fn) {
    return [fn](Fixture &f, size_t n) {
        const std::string h = f.of_length(n, "ab"), needle = f.of_length(n % 7, "ab");
        const char *at = f.first.place_at_end(h);
        const char *found = fn(at, f.second.place_at_end(needle));
        EXPECT_EQ(found ? size_t(found - at) : kxtest::kNotFound, kxtest::plain_strstr(h.c_str(), needle.c_str()));
    };
}

enum class Scan { span, complement, count };

Check scan_check(kx::SetScanFn fn, Scan scan) {
    return [fn, scan](Fixture &f, size_t n) {
        const std::string set = f.of_length(n % 37, "abcdefghijklmnop");
        const std::string str = f.of_length(n, "abcdefghijklmnopq");
        const auto reference = scan == Scan::span         ? kxtest::plain_strspn
                               : scan == Scan::complement ? kxtest::plain_strcspn
                                                          : kxtest::plain_count_in_set;
        const char *s = f.second.place_at_end(set);
        EXPECT_EQ(fn(f.first.place_at_end(str), s), reference(str.c_str(), set.c_str()));
        if (n == 0 || scan == Scan::count) return;
        // A span that ends at the last readable byte: n - 1 bytes inside it,
        // then one that is not.
        const std::string member = "m", other = "z";
        const std::string run = scan == Scan::span ? std::string(n - 1, 'm') + other : std::string(n - 1, 'z') + member;
        EXPECT_EQ(fn(place_unterminated(f.first, run), f.second.place_at_end(member)), n - 1);
    };
}

Check case_check(kx::CaseFn fn, bool upper) {
    return [fn, upper](Fixture &f, size_t n) {
        const std::string s = f.of_length(n, std::string("aAzZ@[`{\x80\xff", 10));
        char *p = f.first.place_at_end(s);
        fn(p);
        EXPECT_EQ(std::string(p), kxtest::plain_case(s, upper));
    };
}

Check utf8_check(kx::Utf8CountFn fn) {
    return [fn](Fixture &f, size_t n) {
        const std::string s = f.of_length(n, std::string("a\xc3\xa9\xe2\x82\xac\x80\xbf", 8));
        EXPECT_EQ(fn(f.first.place_at_end(s)), kxtest::plain_utf8_count(s.c_str()));
    };
}

// How the variants of each level-chosen export are driven, by the export's
// type and slot; a list with none here fails below.
Check check_for(const std::string &slot, kx::StrcmpFn fn) {
    return slot == "strcmp" || slot == "stricmp" ? compare_check(fn, slot == "stricmp") : nullptr;
}
Check check_for(const std::string &slot, kx::StrstrFn fn) { return slot == "strstr" ? strstr_check(fn) : nullptr; }
Check check_for(const std::string &slot, kx::SetScanFn fn) {
    if (slot == "strspn") return scan_check(fn, Scan::span);
    if (slot == "strcspn") return scan_check(fn, Scan::complement);
    if (slot == "count_in_set") return scan_check(fn, Scan::count);
    return nullptr;
}
Check check_for(const std::string &slot, kx::CaseFn fn) {
    return slot == "strtolower" || slot == "strtoupper" ? case_check(fn, slot == "strtoupper") : nullptr;
}
Check check_for(const std::string &slot, kx::Utf8CountFn fn) { return slot == "count_utf8" ? utf8_check(fn) : nullptr; }

struct ByteVariant {
    std::string name;  // <slot>_<variant>
    int32_t level;
    Check check;
};

void PrintTo(const ByteVariant &v, std::ostream *os) { *os << v.name; }

std::vector<ByteVariant> byte_variants() {
    std::vector<ByteVariant> out;
#define KXTEST_BYTES_level(slot)                   \
    for (const auto &v : kx::slot##_variants)      \
        if (!(v.flags & kx::kReadsPastTerminator)) \
            out.push_back({std::string(#slot "_") + v.name, v.level, check_for(#slot, v.fn)});
#define KXTEST_BYTES_features(slot)
#define KXTEST_BYTES(name, slot, choice, ...) KXTEST_BYTES_##choice(slot)
    KX_DISPATCHED_EXPORTS(KXTEST_BYTES)
#undef KXTEST_BYTES
#undef KXTEST_BYTES_features
#undef KXTEST_BYTES_level
    return out;
}

class ByteReads : public ::testing::TestWithParam<ByteVariant> {};

TEST_P(ByteReads, NothingPastWhereItStops) {
    const ByteVariant &v = GetParam();
    if (v.level > InstructionSet()) GTEST_SKIP() << kxtest::below_level("this variant", v.level);
    ASSERT_TRUE(v.check) << "no check here for the variants of " << v.name;
    KXTEST_SEED(seed, 4099);
    Fixture f(seed);
    for (size_t n = 0; n <= kLongest; ++n) {
        SCOPED_TRACE("length " + std::to_string(n));
        v.check(f, n);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, ByteReads, ::testing::ValuesIn(byte_variants()),
                         [](const auto &info) { return kxtest::test_name(info.param.name); });

}  // namespace
