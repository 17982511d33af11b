// Kx_strtolower and Kx_strtoupper in every variant the processor runs: the
// content against a plain reference, and what they must never write.
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "korvan.h"
#include "strings/strings.h"
#include "support/emulation.h"
#include "support/guard_page.h"
#include "support/placement.h"
#include "support/random_strings.h"
#include "support/reference.h"
#include "support/test_seed.h"
#include "support/variant_test.h"
#include "support/variants.h"

namespace {

bool is_source_letter(char c, bool upper) { return upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'); }

// which: true for the conversion to upper case.
using CaseVariant = kxtest::FunctionVariant<kx::CaseFn, bool>;

std::vector<CaseVariant> all_variants() {
    std::vector<CaseVariant> out;
    kxtest::add_listed(out, "strtolower", false, kx::strtolower_variants);
    kxtest::add_listed(out, "strtoupper", true, kx::strtoupper_variants);
    return out;
}

class CaseConversion : public kxtest::VariantTest<CaseVariant> {
  protected:
    bool to_upper() const { return GetParam().which; }

    // Converts s in place at the given kind of place, in a buffer otherwise
    // full of letters of both cases, and checks the whole buffer: the string
    // converted, every other byte, the terminator and what follows it
    // included, as it was.
    void convert_and_check(const std::string &s, uint32_t choice) {
        for (char *p = pages_.begin(); p < pages_.end(); p += 2) p[0] = 'q', p[1] = 'Q';
        char *str = kxtest::place(pages_, s, choice);
        const size_t size = size_t(pages_.end() - pages_.begin());
        std::string expected(pages_.begin(), size);
        const size_t at = size_t(str - pages_.begin());
        expected.replace(at, s.size(), kxtest::plain_case(s, to_upper()));
        GetParam().variant.fn(str);
        ASSERT_EQ(std::memcmp(pages_.begin(), expected.data(), size), 0)
            << "string=" << s << " became " << str << " choice=" << choice;
        // Converting again changes nothing.
        GetParam().variant.fn(str);
        ASSERT_EQ(std::memcmp(pages_.begin(), expected.data(), size), 0) << "second pass, string=" << s;
    }

    kxtest::GuardedPages pages_;
};

TEST_P(CaseConversion, EdgeCases) {
    const std::string cases[] = {
        "Hello, World!",
        std::string("\x40\x5b\x60\x7b\x80\xc4\xe4\xff\xc1\xe1", 10),
        "",
        "0123456789 .,;:-",
        "ABCDEFGHIJKLMNOP",
        "abcdefghijklmnop",
        std::string(14, '.') + "A",
        std::string(14, '.') + "a",
        std::string(16, '.') + "Aa",
        "ab",
    };
    for (const std::string &s : cases)
        for (uint32_t choice = 0; choice < kxtest::kPlacements; ++choice) convert_and_check(s, choice);

    char hello[] = "Hello, World!";
    GetParam().variant.fn(hello);
    EXPECT_STREQ(hello, to_upper() ? "HELLO, WORLD!" : "hello, world!");
}

TEST_P(CaseConversion, MatchesReferenceAgainstGuardPage) {
    KXTEST_SEED(seed, 2024);
    kxtest::StringMaker maker(seed);
    const unsigned rounds = kxtest::iterations(6000);
    for (unsigned n = 0; n < rounds; ++n) convert_and_check(maker.make(80), maker.next());
}

// Every length up to a little over six 32-byte blocks, its terminator at
// every distance up to 63 bytes before the guard page, over bytes that
// change and bytes that do not: the string converted, the terminator and
// every byte after it up to the guard page as they were.
TEST_P(CaseConversion, EveryLengthEndingAtEveryDistanceFromTheGuardPage) {
    KXTEST_SEED(seed, 41);
    std::mt19937 rng(seed);
    const std::string alphabet("aAzZqQ@[`{.\x80\xff", 13);
    constexpr size_t kMaxLength = 200, kMaxGap = 63, kWindow = kMaxLength + 1 + kMaxGap;
    char *const window = pages_.end() - kWindow;
    for (size_t len = 0; len <= kMaxLength; ++len)
        for (size_t gap = 0; gap <= kMaxGap; ++gap) {
            for (size_t i = 0; i < kWindow; ++i) window[i] = i & 1 ? 'Q' : 'q';
            std::string s(len, ' ');
            for (char &c : s) c = alphabet[rng() % alphabet.size()];
            char *str = pages_.end() - gap - 1 - len;
            std::memcpy(str, s.c_str(), len + 1);
            std::string expected(window, kWindow);
            expected.replace(size_t(str - window), len, kxtest::plain_case(s, to_upper()));
            GetParam().variant.fn(str);
            ASSERT_EQ(std::string(window, kWindow), expected) << "length " << len << ", gap " << gap;
            GetParam().variant.fn(str);
            ASSERT_EQ(std::string(window, kWindow), expected) << "second pass, length " << len << ", gap " << gap;
        }
}

// The bytes at and after the first one that may not be written lie on a
// read-only page, so a store there faults.  That limit is one past the last
// changed byte; a variant whose entry says it stores whole blocks also
// rewrites the whole blocks before the one holding the terminator (a
// variant of 64-byte blocks takes its first four 32 bytes at a time, so
// whole 32-byte pieces of the string are its limit).  Every
// length up to three blocks with its last letter at every index, then random
// strings.
TEST_P(CaseConversion, WritesNothingPastTheLastChangedByte) {
    const bool upper = to_upper();
    const uint32_t flags = GetParam().variant.flags;
    const size_t block = std::min(kx::block_width(flags), 32u);
    const bool whole_blocks = flags & kx::kStoresWholeBlocks;
    kxtest::GuardedPages pages;
    const size_t page = size_t(pages.end() - pages.begin()) / 2;
    char *const read_only = pages.begin() + page;

    auto check = [&](const std::string &s) {
        size_t last_plus_one = 0;
        for (size_t i = 0; i < s.size(); ++i)
            if (is_source_letter(s[i], upper)) last_plus_one = i + 1;
        size_t limit = last_plus_one;
        if (whole_blocks) limit = std::max(limit, s.size() / block * block);
        char *str = pages.place_at(page - limit, s);
        ASSERT_TRUE(kxtest::set_read_only(read_only, page, true));
        GetParam().variant.fn(str);
        ASSERT_TRUE(kxtest::set_read_only(read_only, page, false));
        ASSERT_EQ(std::string(str), kxtest::plain_case(s, upper)) << "string=" << s;
    };

    KXTEST_SEED(seed, 5);

    kxtest::StringMaker maker(seed);
    const char letter = upper ? 'q' : 'Q';
    for (size_t len = 0; len <= 3 * block; ++len) {
        check(std::string(len, '.'));
        for (size_t last = 0; last < len; ++last) {
            std::string s = maker.make(last, std::string(".Zz@[`{") + letter);
            s.resize(len, '.');
            s[last] = letter;
            check(s);
        }
    }
    const unsigned rounds = kxtest::iterations(3000);
    for (unsigned n = 0; n < rounds; ++n) check(maker.make(80));
}

INSTANTIATE_TEST_SUITE_P(Variants, CaseConversion, ::testing::ValuesIn(all_variants()), kxtest::FunctionVariantName());

}  // namespace
