// Kx_strstr in every variant the processor runs, against a plain search.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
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

using StrstrVariant = kx::Variant<kx::StrstrFn>;

class Strstr : public kxtest::VariantTest<StrstrVariant> {
  protected:
    // Checks one pair at every kind of place and alignment, the haystack and
    // the needle each in a buffer of its own.
    void expect_found(const std::string &haystack, const std::string &needle, long expected) {
        for (uint32_t choice = 0; choice < kxtest::kPlacements; ++choice) {
            const char *h = kxtest::place(hay_pages_, haystack, choice);
            const char *n = kxtest::place(needle_pages_, needle, choice * 7 + 1);
            const char *got = GetParam().fn(h, n);
            ASSERT_EQ(got ? long(got - h) : -1, expected)
                << "haystack=" << haystack << " needle=" << needle << " choice=" << choice;
        }
    }

    kxtest::GuardedPages hay_pages_, needle_pages_;
};

TEST_P(Strstr, EdgeCases) {
    const struct {
        std::string haystack, needle;
        long expected;
    } cases[] = {
        {"", "", 0},
        {"abc", "", 0},
        {"", "a", -1},
        {"ab", "abc", -1},
        {"abc", "abc", 0},
        {"aaab", "aab", 1},
        {"hello", "l", 2},
        {"hello", "z", -1},
        {"xxxxxxxxxxxxxxabcd", "abcd", 14},
        {"xxxxxxxxxxxxxxabcdxx", "abcd", 14},
        {"xxxxxxxxxxxxxxxabc", "abcd", -1},
        {"\x80\xff", "\xff", 1},
        {"a\x80", "\x81", -1},
        {"\x7f\x80\xff\x80", "\x80\xff\x80", 1},
        // The needle's beginning recurs on every byte before the occurrence.
        {std::string(24, 'a') + "b", std::string(18, 'a') + "b", 6},
        {std::string(40, 'a'), std::string(17, 'a') + "b", -1},
    };
    for (const auto &c : cases) expect_found(c.haystack, c.needle, c.expected);

    // Bytes after the haystack's terminator never match.
    const char haystack[] = {'a', 'b', 0, 'c', 0};
    EXPECT_EQ(GetParam().fn(haystack, "abc"), nullptr);
}

// Needles of 1 to 3 blocks, around the 16-byte steps, at every index of the
// haystack including its very end, and the near miss in the final byte.
TEST_P(Strstr, LongNeedlesAtEveryIndex) {
    const std::string pattern = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmn";
    for (size_t len : {15u, 16u, 17u, 31u, 32u, 33u, 48u}) {
        const std::string needle = pattern.substr(0, len);
        for (size_t at = 0; at < 36; ++at) {
            SCOPED_TRACE("len " + std::to_string(len) + " at " + std::to_string(at));
            const std::string before(at, 'A');  // the needle's first byte, over and over
            expect_found(before + needle, needle, long(at));
            expect_found(before + needle + "xy", needle, long(at));
            std::string near = before + needle;
            near.back() = '#';
            expect_found(near, needle, -1);
            expect_found(before + needle.substr(0, len - 1), needle, -1);
        }
    }
}

// Needles of one block or less at and around the block ends of the first
// few blocks, where a search of short strings hands over to the scan,
// with the first byte recurring before them.
TEST_P(Strstr, ShortNeedlesAroundTheFirstBlocks) {
    const std::string pattern = "qrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&()*+,-./:;<=>?@[]^_{|}~";
    for (size_t len : {2u, 3u, 8u, 31u, 32u, 33u, 63u, 64u}) {
        const std::string needle = pattern.substr(0, len);
        for (size_t at : {0u,   1u,   30u,  31u,  32u,  62u,  63u,  64u,  95u,  96u,  120u,
                          126u, 127u, 128u, 129u, 160u, 190u, 255u, 256u, 300u, 319u, 320u}) {
            SCOPED_TRACE("len " + std::to_string(len) + " at " + std::to_string(at));
            const std::string before(at, 'q');
            expect_found(before + needle, needle, long(at));
            expect_found(before + needle + std::string(70, 'q'), needle, long(at));
            expect_found(before + needle.substr(0, len - 1), needle, -1);
        }
    }
}

// Haystacks that start within the last few blocks of a page and end right
// before the guard page, at every length, with the needle at the first
// places, in the middle, at the end or nowhere, and the needle itself ending
// right before its own guard page or lying clear of it.
TEST_P(Strstr, EveryStartNearThePageEnd) {
    const std::string pattern = "qrstuvwxyz0123456789ABCDEFGHIJKLMNOP";
    for (size_t n = 1; n <= 33; ++n) {
        // A one-byte needle other than the haystack's filler.
        const std::string needle = n == 1 ? std::string("z") : pattern.substr(0, n);
        for (bool needle_at_end : {true, false}) {
            const char *nd = needle_at_end ? needle_pages_.place_at_end(needle) : needle_pages_.place_at(0, needle);
            for (size_t len = 0; len <= 170; ++len) {
                SCOPED_TRACE("needle " + needle + " haystack length " + std::to_string(len));
                std::vector<long> places = {-1};
                if (len >= n)
                    for (size_t at : {size_t(0), size_t(1), (len - n) / 2, len - n})
                        if (at + n <= len) places.push_back(long(at));
                for (long at : places) {
                    std::string haystack(len, 'q');  // the needle's first byte, over and over
                    if (at >= 0)
                        haystack.replace(size_t(at), n, needle);
                    else if (len >= n)
                        haystack.replace(len - n, n - 1, needle.substr(0, n - 1));  // a near miss at the end
                    const char *h = hay_pages_.place_at_end(haystack);
                    const char *got = GetParam().fn(h, nd);
                    ASSERT_EQ(got ? size_t(got - h) : kxtest::kNotFound,
                              kxtest::plain_strstr(haystack.c_str(), needle.c_str()))
                        << "at " << at;
                }
            }
        }
    }
}

// Needles of up to 31 bytes across each edge of the blocks a search of a
// short haystack reads from the haystack's start (32 bytes, then 64-byte
// blocks) and where it hands over to the scan, by every amount up to a few
// bytes and by half the needle, each after a near miss one block earlier
// (the needle with its last byte changed), in a haystack of no candidates
// or of candidates at every other byte; found, found at the very end, and
// cut off by the terminator.
TEST_P(Strstr, NeedlesAcrossTheShortSearchBlocks) {
    const std::string pattern = "abcdefghijklmnopqrstuvwxyz01234";
    for (size_t len : {1u, 2u, 3u, 8u, 31u}) {
        const std::string needle = pattern.substr(0, len);
        std::string miss = needle;
        miss.back() = '#';
        const std::set<size_t> cuts = {0, std::min<size_t>(1, len - 1), std::min<size_t>(2, len - 1), len / 2, len - 1};
        for (size_t edge : {32u, 64u, 96u, 128u, 160u, 192u, 224u, 256u, 288u, 320u})
            for (size_t cut : cuts)
                for (const std::string filler : {"x", "ab"}) {
                    if (len < 3 && filler == "ab") continue;  // the filler would hold the needle
                    const size_t at = edge - cut;
                    std::string before;
                    while (before.size() < at) before += filler;
                    before.resize(at);
                    if (at >= 64) before.replace(at - 64, len, miss);
                    SCOPED_TRACE("len " + std::to_string(len) + " at " + std::to_string(at) + " filler " + filler);
                    expect_found(before + needle + std::string(40, 'x'), needle, long(at));
                    expect_found(before + needle, needle, long(at));
                    expect_found(before + needle.substr(0, len - 1), needle, -1);
                }
    }
}

// Random pairs over small alphabets: needles cut from the haystack (often at
// its end), changed in one place, or drawn from the same alphabet.
TEST_P(Strstr, MatchesReferenceAgainstGuardPage) {
    kxtest::GuardedPages hay_pages, needle_pages;
    KXTEST_SEED(seed, 4321);
    kxtest::StringMaker maker(seed);
    const unsigned rounds = kxtest::iterations(30000);
    for (unsigned n = 0; n < rounds; ++n) {
        const std::string &alpha = maker.alphabet();
        const std::string haystack = maker.make(80, alpha);
        std::string needle;
        switch (n % 4) {
        case 0: needle = maker.make(20, alpha); break;
        case 1: {
            const size_t from = haystack.empty() ? 0 : maker.next() % haystack.size();
            needle = haystack.substr(from, maker.next() % 40);
            break;
        }
        case 2: needle = haystack.substr(haystack.size() - maker.next() % (haystack.size() + 1)); break;
        default: {
            const size_t from = haystack.empty() ? 0 : maker.next() % haystack.size();
            needle = maker.variation(haystack.substr(from, maker.next() % 40));
        }
        }
        const char *h = kxtest::place(hay_pages, haystack, maker.next());
        const char *nd = kxtest::place(needle_pages, needle, maker.next());
        const char *got = GetParam().fn(h, nd);
        ASSERT_EQ(got ? size_t(got - h) : kxtest::kNotFound, kxtest::plain_strstr(haystack.c_str(), needle.c_str()))
            << "haystack=" << haystack << " needle=" << needle;
    }
}

// Needles whose beginning recurs at every byte of the haystack, long enough
// that verifying each candidate goes far past the first block: the budget
// runs out within the first few hundred bytes and the Two-Way search
// finishes, with the occurrence anywhere after that, at the very end before
// the guard page, or nowhere.
TEST_P(Strstr, RecurringNeedlesMatchReference) {
    kxtest::GuardedPages hay_pages(3), needle_pages;
    KXTEST_SEED(seed, 5151);
    kxtest::StringMaker maker(seed);
    const std::string alphabets[] = {"ab", "abc", std::string("\x80\xff", 2)};
    const unsigned rounds = kxtest::iterations(600);
    for (unsigned n = 0; n < rounds; ++n) {
        const std::string &alpha = alphabets[n % 3];
        const std::string word = maker.make(6, alpha) + alpha[maker.next() % alpha.size()];
        std::string needle;
        for (size_t len = 70 + maker.next() % 100; needle.size() < len;) needle += word;
        std::string tail = maker.make(3, alpha);
        needle += tail.empty() ? std::string(1, alpha[0]) : tail;
        std::string haystack;
        for (size_t len = 1500 + maker.next() % 2500; haystack.size() < len;) haystack += word;
        switch (n % 4) {
        case 0: haystack += needle; break;
        case 1: haystack.insert(haystack.size() - maker.next() % 1000, needle); break;
        case 2: haystack += needle.substr(0, needle.size() - 1); break;
        default: haystack[haystack.size() - 1 - maker.next() % 1000] = alpha[maker.next() % alpha.size()];
        }
        const char *h = kxtest::place(hay_pages, haystack, maker.next());
        const char *nd = kxtest::place(needle_pages, needle, maker.next());
        const char *got = GetParam().fn(h, nd);
        ASSERT_EQ(got ? size_t(got - h) : kxtest::kNotFound, kxtest::plain_strstr(haystack.c_str(), needle.c_str()))
            << "haystack=" << haystack << " needle=" << needle;
    }
}

// The search takes time linear in the haystack on needles that make a plain
// scan quadratic.  Not a timed test: the ratio of two sizes eight times
// apart, each the best of a few calls in the same run, grows about eightfold
// when the time is linear and sixty-fourfold when it is quadratic; the
// margin between is wide enough for a busy machine or an emulator.
TEST_P(Strstr, HostileNeedlesTakeLinearTime) {
    const struct {
        const char *name;
        std::string (*haystack)(size_t m);
        std::string (*needle)(size_t m);
        long (*expected)(size_t m);
    } cases[] = {
        {"A^2m B, A^m B", [](size_t m) { return std::string(2 * m, 'A') + "B"; },
         [](size_t m) { return std::string(m, 'A') + "B"; }, [](size_t m) { return long(m); }},
        {"A^3m, A^m B A^m", [](size_t m) { return std::string(3 * m, 'A'); },
         [](size_t m) { return std::string(m, 'A') + "B" + std::string(m, 'A'); }, [](size_t) { return -1L; }},
        {"(A^m-1 B)^4, A^m",
         [](size_t m) {
             std::string s;
             for (int i = 0; i < 4; ++i) s += std::string(m - 1, 'A') + "B";
             return s;
         },
         [](size_t m) { return std::string(m, 'A'); }, [](size_t) { return -1L; }},
        {"(AB)^2m, (AB)^m C",
         [](size_t m) {
             std::string s;
             for (size_t i = 0; i < m; ++i) s += "ABAB";
             return s;
         },
         [](size_t m) {
             std::string s;
             for (size_t i = 0; i < m / 2; ++i) s += "AB";
             return s + "C";
         },
         [](size_t) { return -1L; }},
    };
    constexpr size_t kSmall = size_t(1) << 13, kLarge = kSmall * 8;
    constexpr double kBound = 32;
    kxtest::GuardedPages hay_pages(4 * kLarge / 4096 + 2), needle_pages(3 * kLarge / 4096 + 2);
    for (const auto &c : cases) {
        // A quadratic search fails every attempt; a linear one held up by the
        // machine or the emulator at the wrong moment passes the next.
        double best[2] = {1e300, 1e300};
        for (int attempt = 0; attempt < 3 && !(attempt && best[1] < kBound * best[0]); ++attempt)
            for (int which = 0; which < 2; ++which) {
                const size_t m = which ? kLarge : kSmall;
                const char *h = hay_pages.place_at_end(c.haystack(m));
                const char *n = needle_pages.place_at_end(c.needle(m));
                best[which] = 1e300;
                // At the larger size one call under the bound settles it.
                for (int round = 0; round < 7 && !(which && best[1] < kBound * best[0]); ++round) {
                    const auto start = std::chrono::steady_clock::now();
                    const char *got = GetParam().fn(h, n);
                    const double seconds =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    ASSERT_EQ(got ? long(got - h) : -1, c.expected(m)) << c.name << ", m " << m;
                    best[which] = std::min(best[which], seconds);
                }
            }
        EXPECT_LT(best[1], kBound * best[0])
            << c.name << ": " << best[0] << " s at m = " << kSmall << ", " << best[1] << " s at m = " << kLarge;
    }
}

// A match in a heap block that ends right after the terminator, so the
// bytes a block read takes past it are unset or outside the block: under
// memcheck (the valgrind run) the caller's own use of the returned pointer
// must raise no report.  Natively the pointer is only checked.
TEST_P(Strstr, PointerFromAHeapStringIsDefinedForTheCaller) {
    for (size_t len = 1; len <= 40; ++len)
        for (const char *needle : {"z", "qz", "qqqqqqqqqqqqqqqqqz"}) {
            const size_t n = strlen(needle);
            if (n > len) continue;
            char *h = static_cast<char *>(malloc(len + 1));
            memset(h, 'q', len - 1);
            h[len - 1] = 'z';
            h[len] = 0;
            const char *found = GetParam().fn(h, needle);
            const bool right = found == h + len - n;
            free(h);
            ASSERT_TRUE(right) << "length " << len << " needle " << needle;
        }
}

INSTANTIATE_TEST_SUITE_P(Variants, Strstr, ::testing::ValuesIn(kxtest::listed(kx::strstr_variants)),
                         kxtest::VariantName());

}  // namespace
