// Kx_strspn, Kx_strcspn and strCountInSet in every variant the processor
// runs, against plain references.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "dispatch/string_slots.h"
#include "korvan.h"
#include "support/emulation.h"
#include "support/guard_page.h"
#include "support/placement.h"
#include "support/random_strings.h"
#include "support/reference.h"
#include "support/variants.h"

namespace {

enum Function { kSpan, kComplementSpan, kCount };

size_t reference(Function f, const std::string &str, const std::string &set) {
    const char *s = str.c_str(), *t = set.c_str();
    return f == kSpan             ? kxtest::plain_strspn(s, t)
           : f == kComplementSpan ? kxtest::plain_strcspn(s, t)
                                  : kxtest::plain_count_in_set(s, t);
}

using SetScanVariant = kxtest::FunctionVariant<kx::SetScanFn, Function>;

std::vector<SetScanVariant> all_variants() {
    std::vector<SetScanVariant> out;
    kxtest::add_runnable(out, "strspn", kSpan, kx::strspn_variants);
    kxtest::add_runnable(out, "strcspn", kComplementSpan, kx::strcspn_variants);
    kxtest::add_runnable(out, "strCountInSet", kCount, kx::count_in_set_variants);
    return out;
}

class SetScan : public ::testing::TestWithParam<SetScanVariant> {
  protected:
    size_t run(const char *str, const char *set) const { return GetParam().variant.fn(str, set); }

    kxtest::GuardedPages str_pages_, set_pages_;
};

// 40 distinct bytes, so its last members stand only in the third chunk.
const std::string kForty = [] {
    std::string s;
    for (char c = '!'; c < '!' + 40; ++c) s += c;
    return s;
}();
const std::string kSixteen = "abcdefghijklmnop";
const std::string kThirtyTwo = kSixteen + "ABCDEFGHIJKLMNOP";

TEST_P(SetScan, EdgeCases) {
    const struct {
        std::string str, set;
        size_t span, complement, count;
    } cases[] = {
        {"", "abc", 0, 0, 0},
        {"", "", 0, 0, 0},
        {"abc", "", 0, 3, 0},
        {"aaaa", "aaa", 4, 0, 4},
        {std::string(20, kForty.back()) + "~", kForty, 20, 0, 20},
        {"xyz" + kForty.substr(39) + "x", kForty, 0, 3, 1},
        {"xyz" + kSixteen.substr(15) + "x", kSixteen, 0, 3, 1},
        {"xyz" + kThirtyTwo.substr(31) + "x", kThirtyTwo, 0, 3, 1},
        {std::string(33, 'a'), "a", 33, 0, 33},
        {std::string(32, 'a') + "b", "a", 32, 0, 32},
        {std::string(16, 'a') + "b", "a", 16, 0, 16},
        {std::string(16, 'b') + "a", "a", 0, 16, 1},
        {std::string(32, 'b') + "a", "a", 0, 32, 1},
        {"ponmlkjihgfedcbaq", kSixteen, 16, 0, 16},
        {std::string(17, 'P') + "az", kThirtyTwo, 18, 0, 18},
        {"qrstu" + std::string(1, 'p'), kSixteen, 0, 5, 1},
        {"\x80\xff\x7f", "\xff\x80", 2, 0, 2},
        {"\x7f\x81", "\x80\xff", 0, 2, 0},
    };
    for (const auto &c : cases) {
        const size_t expected = GetParam().which == kSpan             ? c.span
                                : GetParam().which == kComplementSpan ? c.complement
                                                                      : c.count;
        ASSERT_EQ(expected, reference(GetParam().which, c.str, c.set)) << "table: " << c.str << " | " << c.set;
        for (uint32_t choice = 0; choice < 48; ++choice) {
            const char *str = kxtest::place(str_pages_, c.str, choice);
            const char *set = kxtest::place(set_pages_, c.set, choice * 5 + 2);
            ASSERT_EQ(run(str, set), expected) << c.str << " | " << c.set << " choice=" << choice;
        }
    }
    // The zero byte is never a member, and bytes after either terminator
    // count for nothing.
    const char str[] = {'a', 'b', 0, 'a', 'b', 0}, set[] = {'a', 0, 'b', 0};
    EXPECT_EQ(run(str, set), GetParam().which == kComplementSpan ? 0u : 1u);
}

// Random strings and sets from the same small alphabet; the sets often lead
// with up to 40 bytes that the string never holds, so that the members stand
// in any chunk.
TEST_P(SetScan, MatchesReferenceAgainstGuardPage) {
    kxtest::GuardedPages str_pages, set_pages;
    kxtest::StringMaker maker(777);
    const std::string outside = "0123456789-+*/=%&|^~";  // in none of the alphabets
    const unsigned rounds = kxtest::iterations(30000);
    for (unsigned n = 0; n < rounds; ++n) {
        const std::string &alpha = maker.alphabet();
        const std::string str = maker.make(80, alpha);
        std::string set;
        switch (n % 4) {
        case 0: set = maker.make(20, alpha); break;
        case 1: set = maker.make(40, alpha); break;
        case 2: set = maker.make(40, outside) + maker.make(4, alpha); break;
        default: set = maker.make(40, maker.alphabet());
        }
        const char *s = kxtest::place(str_pages, str, maker.next());
        const char *t = kxtest::place(set_pages, set, maker.next());
        ASSERT_EQ(run(s, t), reference(GetParam().which, str, set)) << "str=" << str << " set=" << set;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, SetScan, ::testing::ValuesIn(all_variants()),
                         kxtest::FunctionVariantName());

}  // namespace
