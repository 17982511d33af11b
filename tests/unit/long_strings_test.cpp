// Every variant of every string function on long strings, up to a few KiB,
// that end right before an inaccessible page: the block scans' page-end
// reads and their plain runs across whole pages, against the references.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "korvan.h"
#include "strings/strings.h"
#include "support/emulation.h"
#include "support/guard_page.h"
#include "support/random_strings.h"
#include "support/reference.h"
#include "support/variant_test.h"

namespace {

// Lengths around the block widths, their multiples and the page size, then
// every start alignment of a 32-byte block for one length of a few KiB.
std::vector<size_t> lengths() {
    std::vector<size_t> out = {63,   64,   65,   95,   96,   97,   127,  128,  129,  255,  256,  257,  1000,
                               2047, 2048, 2049, 4063, 4064, 4065, 4095, 4096, 4097, 5000, 6143, 6144, 8000};
    for (size_t j = 0; j < 32; ++j) out.push_back(3000 + j);
    return out;
}

// Each test runs the variants of one tier (tests/support/variant_test.h).
class LongStrings : public kxtest::TierTest {};

// Three pages before the guard page, so a string of 8000 bytes ends there.
constexpr size_t kPages = 3;

TEST_P(LongStrings, CompareAtPageEnd) {
    kxtest::GuardedPages pa(kPages), pb(kPages);
    kxtest::StringMaker maker(31);
    for (const size_t len : lengths()) {
        const std::string a = maker.make(len, maker.alphabet()).append(len, 'a').substr(0, len);
        // Equal; different in one of the last bytes; one byte shorter; the
        // case of every letter flipped (equal for stricmp).
        std::string late = a, flipped = a;
        late[len - 1 - maker.next() % 40] ^= 0x01;
        for (char &c : flipped)
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') c ^= 0x20;
        for (const std::string &b : {a, late, a.substr(0, len - 1), flipped}) {
            const char *x = pa.place_at_end(a), *y = pb.place_at_end(b);
            const std::string where = (testing::Message() << ", length " << len << " and " << b.size()).GetString();
            each_variant(kx::strcmp_variants, [&](auto fn, const char *name) {
                ASSERT_EQ(fn(x, y), kxtest::plain_strcmp(x, y)) << name << where;
            });
            each_variant(kx::stricmp_variants, [&](auto fn, const char *name) {
                ASSERT_EQ(fn(x, y), kxtest::plain_stricmp(x, y)) << name << where;
            });
            each_variant(kx::strcmp_variants, [&](auto fn, const char *name) {
                ASSERT_EQ(fn(y, x), kxtest::plain_strcmp(y, x)) << name << where;
            });
        }
    }
}

TEST_P(LongStrings, SearchAtPageEnd) {
    kxtest::GuardedPages ph(kPages), pn;
    kxtest::StringMaker maker(32);
    for (const size_t len : lengths()) {
        const std::string h = maker.make(len, "abcd").append(len, 'b').substr(0, len);
        // A needle taken from the haystack's end, one that fails in its last
        // byte, and the haystack's last byte alone.
        const size_t n = 1 + maker.next() % 40;
        std::string tail = h.substr(len - n), failing = tail;
        failing.back() = 'x';
        for (const std::string &needle : {tail, failing, h.substr(len - 1), std::string(h.substr(len - 40, 33))}) {
            const char *x = ph.place_at_end(h), *y = pn.place_at_end(needle);
            const size_t at = kxtest::plain_strstr(x, y);
            const char *expected = at == kxtest::kNotFound ? nullptr : x + at;
            const std::string where = (testing::Message() << ", length " << len << " needle " << needle).GetString();
            each_variant(kx::strstr_variants,
                         [&](auto fn, const char *name) { ASSERT_EQ(fn(x, y), expected) << name << where; });
        }
    }
}

TEST_P(LongStrings, SetScansAtPageEnd) {
    kxtest::GuardedPages pages(kPages);
    kxtest::StringMaker maker(33);
    const char *const sets[] = {"ab", "abcdefghijklmnopq", "b", "abcdefghijklmnopqrstuvwxyz0123456789"};
    for (const size_t len : lengths()) {
        // All members but for one byte near the end, so the spans run long.
        std::string s = maker.make(len, "ab").append(len, 'a').substr(0, len);
        s[len - 1 - maker.next() % 20] = '!';
        const char *x = pages.place_at_end(s);
        for (const char *set : sets) {
            const std::string where = (testing::Message() << ", length " << len << " set " << set).GetString();
            each_variant(kx::strspn_variants, [&](auto fn, const char *name) {
                ASSERT_EQ(fn(x, set), kxtest::plain_strspn(x, set)) << name << where;
            });
            each_variant(kx::strcspn_variants, [&](auto fn, const char *name) {
                ASSERT_EQ(fn(x, "!"), kxtest::plain_strcspn(x, "!")) << name << where;
            });
            each_variant(kx::count_in_set_variants, [&](auto fn, const char *name) {
                ASSERT_EQ(fn(x, set), kxtest::plain_count_in_set(x, set)) << name << where;
            });
        }
    }
}

TEST_P(LongStrings, CaseConversionAtPageEnd) {
    kxtest::GuardedPages pages(kPages);
    kxtest::StringMaker maker(34);
    for (const size_t len : lengths()) {
        const std::string s = maker.make(len, "aAzZ@[`{.").append(len, 'Q').substr(0, len);
        const auto convert = [&](const auto &list, bool upper) {
            const std::string where =
                (testing::Message() << ", length " << len << (upper ? " upper" : " lower")).GetString();
            each_variant(list, [&](auto fn, const char *name) {
                char *x = pages.place_at_end(s);
                fn(x);
                ASSERT_EQ(std::string(x), kxtest::plain_case(s, upper)) << name << where;
            });
        };
        convert(kx::strtolower_variants, false);
        convert(kx::strtoupper_variants, true);
    }
}

TEST_P(LongStrings, Utf8CountAtPageEnd) {
    kxtest::GuardedPages pages(kPages);
    kxtest::StringMaker maker(35);
    for (const size_t len : lengths()) {
        size_t chars;
        std::string s = maker.make_utf8(len, chars);
        s.resize(len, 'u');
        // The cut may split the last character; the count is of lead bytes.
        const char *x = pages.place_at_end(s);
        const std::string where = (testing::Message() << ", length " << len).GetString();
        each_variant(kx::count_utf8_variants, [&](auto fn, const char *name) {
            ASSERT_EQ(fn(x), kxtest::plain_utf8_count(x)) << name << where;
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, LongStrings, ::testing::ValuesIn(kxtest::tiers()), kxtest::TierName());

}  // namespace
