// The Two-Way search that finishes every variant's scan, on its own, against
// the plain search: needles of short and long periods, periodic ones and
// ones that only begin periodically, over haystacks made of their pieces,
// with matches at the very end before an inaccessible page.
#include <gtest/gtest.h>
#include <string>

#include "strings/two_way.h"
#include "support/emulation.h"
#include "support/guard_page.h"
#include "support/placement.h"
#include "support/random_strings.h"
#include "support/reference.h"
#include "support/test_seed.h"

namespace {

long found_at(const char *got, const char *h) { return got ? long(got - h) : -1; }

TEST(TwoWay, EdgeCases) {
    kxtest::GuardedPages hay_pages, needle_pages;
    const struct {
        std::string haystack, needle;
        long expected;
    } cases[] = {
        // The empty needle, and needles of one byte, whose critical
        // position is 0.
        {"", "", 0},
        {"", "a", -1},
        {"ba", "a", 1},
        {"abababac", "ababac", 2},
        // Period 1: every shift keeps the matched prefix.
        {std::string(50, 'a'), std::string(50, 'a'), 0},
        {std::string(49, 'a'), std::string(50, 'a'), -1},
        {std::string(30, 'a') + "b" + std::string(60, 'a'), std::string(40, 'a'), 31},
        // The critical position falls late in these: a long left part.
        {std::string(100, 'a') + "b", std::string(50, 'a') + "b", 50},
        {"zzzzzyzzzzzyzzzzzz", "zzzzzz", 12},
        {"bbbbbbba", "bbba", 4},
        {"\xff\x80\xff\xff\x80\xff\xff\x80\x01", "\xff\x80\xff\xff\x80\x01", 3},
        // A needle longer than the rest of the haystack ends the search at
        // the terminator, which the window reaches first.
        {"abcabcab", "abcabcabc", -1},
    };
    for (const auto &c : cases)
        for (uint32_t choice = 0; choice < kxtest::kPlacements; ++choice) {
            const char *h = kxtest::place(hay_pages, c.haystack, choice);
            const char *n = kxtest::place(needle_pages, c.needle, choice * 5 + 2);
            ASSERT_EQ(found_at(kx::two_way_search(h, n), h), c.expected)
                << "haystack=" << c.haystack << " needle=" << c.needle << " choice=" << choice;
        }
}

// A needle of a random word repeated (a period of 1 to 9 bytes), then
// perhaps a short tail or one byte changed; a haystack of the same word
// repeated with a few bytes changed, the needle copied in somewhere or at
// the very end, or not at all.  Over two or three letters almost every
// window matches a long prefix of the needle.
TEST(TwoWay, PeriodicNeedlesMatchReference) {
    kxtest::GuardedPages hay_pages, needle_pages;
    KXTEST_SEED(seed, 2323);
    kxtest::StringMaker maker(seed);
    const std::string alphabets[] = {"ab", "abc", std::string("\x80\xff", 2)};
    const unsigned rounds = kxtest::iterations(20000);
    for (unsigned n = 0; n < rounds; ++n) {
        const std::string &alpha = alphabets[n % 3];
        const std::string word = maker.make(8, alpha) + alpha[maker.next() % alpha.size()];
        std::string needle;
        for (size_t len = 1 + maker.next() % 120; needle.size() < len;) needle += word;
        needle.resize(1 + maker.next() % needle.size());
        switch (maker.next() % 3) {
        case 0: break;
        case 1: needle += maker.make(4, alpha); break;
        default: needle[maker.next() % needle.size()] = alpha[maker.next() % alpha.size()];
        }
        std::string haystack;
        for (size_t len = maker.next() % 600; haystack.size() < len;) haystack += word;
        for (unsigned k = maker.next() % 4; k > 0 && !haystack.empty(); --k)
            haystack[maker.next() % haystack.size()] = alpha[maker.next() % alpha.size()];
        switch (maker.next() % 3) {
        case 0: haystack += needle; break;
        case 1: haystack.insert(maker.next() % (haystack.size() + 1), needle); break;
        default: break;
        }
        const char *h = kxtest::place(hay_pages, haystack, maker.next());
        const char *nd = kxtest::place(needle_pages, needle, maker.next());
        const size_t expected = kxtest::plain_strstr(haystack.c_str(), needle.c_str());
        ASSERT_EQ(found_at(kx::two_way_search(h, nd), h), expected == kxtest::kNotFound ? -1 : long(expected))
            << "haystack=" << haystack << " needle=" << needle;
    }
}

}  // namespace
