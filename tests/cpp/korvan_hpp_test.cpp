// korvan.hpp against its peers: the generator handles with <random>'s
// distributions, std::shuffle and std::generate_n (std::mt19937 as the
// published MT19937), the divisors against the built-in division, the
// std::string overloads against the C functions.  Built as C++17 and C++20.
#include <korvan.hpp>

#include <gtest/gtest.h>

#include "dispatch/export_list.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#if __cplusplus >= 202002L
#include <concepts>
#endif

#include <sys/mman.h>
#include <unistd.h>

namespace {

template <class G>
constexpr bool is_urbg() {
    return std::is_same_v<typename G::result_type, std::uint32_t> &&
           std::is_same_v<decltype(std::declval<G &>()()), std::uint32_t> && G::min() == 0 && G::max() == UINT32_MAX;
}
static_assert(is_urbg<korvan::mersenne>() && is_urbg<korvan::mother>() && is_urbg<korvan::sfmt>());
// min() and max() usable in constant expressions, as the requirement says.
static_assert(std::integral_constant<std::uint32_t, korvan::sfmt::max()>::value == UINT32_MAX);
#if __cplusplus >= 202002L
static_assert(std::uniform_random_bit_generator<korvan::mersenne>);
static_assert(std::uniform_random_bit_generator<korvan::mother>);
static_assert(std::uniform_random_bit_generator<korvan::sfmt>);
#endif

// Every string export of the list has its std::string form: korvan::<name>
// takes a std::string for each of its strings (const for a const char *).
template <class P>
using as_string = std::conditional_t<std::is_same_v<P, char *>, std::string &,
                                     std::conditional_t<std::is_same_v<P, const char *>, const std::string &, P>>;
template <class R, class... P, class Call>
constexpr bool takes_strings(R (*)(P...), Call) {
    return std::is_invocable_v<Call, as_string<P>...>;
}
#define KX_IF_STRINGS_strings(...) __VA_ARGS__
#define KX_IF_STRINGS_processor(...)
#define KX_IF_STRINGS_division(...)
#define KX_IF_STRINGS_rounding(...)
#define KX_IF_STRINGS_generator(...)
#define KX_IF_STRINGS_seed(...)
#define KX_STRING_FORM(name, family, ...)                                                                           \
    KX_IF_STRINGS_##family(                                                                                         \
        static_assert(                                                                                              \
            takes_strings(&::name, [](auto &&...a) -> decltype(korvan::name(a...)) { return korvan::name(a...); }), \
            "korvan.hpp has no std::string form of " #name);)
KX_EXPORTS(KX_STRING_FORM)
#undef KX_STRING_FORM

// std::mt19937 positioned where a freshly seeded korvan::mersenne starts.
std::mt19937 published_mt(std::uint32_t seed) {
    std::mt19937 mt(seed);
    mt.discard(37);
    return mt;
}

TEST(KorvanHpp, MersenneIsThePublishedGeneratorThroughGenerateN) {
    for (std::uint32_t seed : {0u, 1u, 5489u, 0xFFFFFFFFu}) {
        std::vector<std::uint32_t> got, want;
        std::generate_n(std::back_inserter(got), 2000, korvan::mersenne::reseed(seed));
        std::generate_n(std::back_inserter(want), 2000, published_mt(seed));
        EXPECT_EQ(got, want) << "seed " << seed;
    }
}

// The distributions see the same words, so they give the same values as
// over std::mt19937; a wrong min() or max() would change them.
TEST(KorvanHpp, DistributionsOverMersenneMatchStdMt19937) {
    auto g = korvan::mersenne::reseed(2024);
    std::mt19937 mt = published_mt(2024);
    std::uniform_int_distribution<int> die(1, 6), wide(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<std::uint64_t> word64;
    std::uniform_real_distribution<double> unit;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(die(g), die(mt));
        ASSERT_EQ(wide(g), wide(mt));
        ASSERT_EQ(word64(g), word64(mt));
        // Through memory: in korvan32 one side could stay in an x87 register.
        const volatile double from_korvan = unit(g), from_mt = unit(mt);
        ASSERT_EQ(from_korvan, from_mt);
    }
}

TEST(KorvanHpp, HandlesShareTheOneProcessWideStream) {
    auto a = korvan::mersenne::reseed(7);
    korvan::mersenne copy = a, plain;  // plain: a handle that reseeds nothing
    std::mt19937 mt = published_mt(7);
    EXPECT_EQ(a(), mt());
    EXPECT_EQ(copy(), mt());              // a copy continues the stream, it does not fork it
    EXPECT_EQ(plain(), mt());             // so does a handle made without reseeding
    EXPECT_EQ(MersenneBRandomD(), mt());  // and so do the C functions
    korvan::mersenne::seed(7);            // seed(), as on a standard engine, reseeds the one instance
    EXPECT_EQ(a(), published_mt(7)());
    auto other = korvan::mother::reseed(1);
    const std::uint32_t first_of_2 = korvan::mother::reseed(2)();
    korvan::mother::reseed(2);  // the other handle's stream is the same one, reseeded
    EXPECT_EQ(other(), first_of_2);
}

// The 1.1 constructors that took a seed still reseed, under a deprecation
// warning (tests/install/check_header.sh checks its text).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST(KorvanHpp, SeedingConstructorsStillReseedTheSharedEngine) {
    korvan::mersenne a(1), b(2);  // one engine, reseeded twice: both draw seed 2's stream
    std::mt19937 mt = published_mt(2);
    EXPECT_EQ(a(), mt());
    EXPECT_EQ(b(), mt());
    const std::uint32_t seeds[] = {1, 2};
    struct First {
        std::uint32_t constructed, c;
    };
    std::vector<First> firsts;
    firsts.push_back({korvan::mersenne(seeds, 2)(), (MersenneRandomInitByArrayD(seeds, 2), MersenneBRandomD())});
    firsts.push_back({korvan::mother(9)(), (MotherRandomInitD(9), MotherBRandomD())});
    firsts.push_back({korvan::sfmt(9, true)(), (SFMTgenRandomInitD(9, 1), SFMTgenBRandomD())});
    firsts.push_back({korvan::sfmt(seeds, 2)(), (SFMTgenRandomInitByArrayD(seeds, 2, 0), SFMTgenBRandomD())});
    for (const First &f : firsts) EXPECT_EQ(f.constructed, f.c);
}
#pragma GCC diagnostic pop

TEST(KorvanHpp, MotherAndSfmtHandlesDrawTheCStreams) {
    std::vector<std::uint32_t> via_handle, via_c;
    std::generate_n(std::back_inserter(via_handle), 800, korvan::mother::reseed(99));
    MotherRandomInitD(99);
    std::generate_n(std::back_inserter(via_c), 800, MotherBRandomD);
    EXPECT_EQ(via_handle, via_c);

    for (bool combine : {false, true}) {
        via_handle.clear(), via_c.clear();
        std::generate_n(std::back_inserter(via_handle), 800, korvan::sfmt::reseed(99, combine));
        SFMTgenRandomInitD(99, combine);
        std::generate_n(std::back_inserter(via_c), 800, SFMTgenBRandomD);
        EXPECT_EQ(via_handle, via_c) << "combine " << combine;
    }
    // Combined SFMT keeps its Mother inside its own record.
    auto m = korvan::mother::reseed(5);
    const std::uint32_t first = m();
    auto again = korvan::mother::reseed(5);
    auto s = korvan::sfmt::reseed(1, true);
    for (int i = 0; i < 500; ++i) (void)s();
    EXPECT_EQ(again(), first);
}

TEST(KorvanHpp, ArraySeedingMatchesTheCSeeding) {
    const std::uint32_t seeds[] = {0x123, 0x234, 0x345, 0x456};
    auto m = korvan::mersenne::reseed(seeds, 4);
    std::vector<std::uint32_t> got(5);
    std::generate(got.begin(), got.end(), m);
    MersenneRandomInitByArrayD(seeds, 4);
    for (std::uint32_t w : got) EXPECT_EQ(w, MersenneBRandomD());

    auto s = korvan::sfmt::reseed(seeds, 4, true);
    std::generate(got.begin(), got.end(), s);
    SFMTgenRandomInitByArrayD(seeds, 4, 1);
    for (std::uint32_t w : got) EXPECT_EQ(w, SFMTgenBRandomD());
}

TEST(KorvanHpp, ShuffleIsAPermutationFixedByTheSeed) {
    std::vector<int> base(200);
    std::iota(base.begin(), base.end(), 0);
    auto shuffled = [&](auto &&generator) {
        std::vector<int> v = base;
        std::shuffle(v.begin(), v.end(), generator);
        return v;
    };
    const std::vector<int> by_mt = shuffled(published_mt(11));
    EXPECT_EQ(shuffled(korvan::mersenne::reseed(11)), by_mt);
    EXPECT_TRUE(std::is_permutation(by_mt.begin(), by_mt.end(), base.begin()));
    EXPECT_NE(by_mt, base);

    const std::vector<int> a = shuffled(korvan::sfmt::reseed(11)), b = shuffled(korvan::sfmt::reseed(11));
    const std::vector<int> c = shuffled(korvan::sfmt::reseed(12)), d = shuffled(korvan::mother::reseed(11));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (const auto *v : {&a, &c, &d}) {
        EXPECT_TRUE(std::is_permutation(v->begin(), v->end(), base.begin()));
        EXPECT_NE(*v, base);
    }
}

TEST(KorvanHpp, ConversionMembersAreTheCConversions) {
    auto m = korvan::mersenne::reseed(3);
    const double x = m.random();
    const std::int32_t i = m.irandom(-5, 5), ix = m.irandomx(-5, 5);
    MersenneRandomInitD(3);
    EXPECT_EQ(x, MersenneRandomD());
    EXPECT_EQ(i, MersenneIRandomD(-5, 5));
    EXPECT_EQ(ix, MersenneIRandomXD(-5, 5));
    EXPECT_EQ(m.irandom(5, -5), std::int32_t(0x80000000));

    auto s = korvan::sfmt::reseed(3);
    EXPECT_GE(s.random(), 0.0);
    EXPECT_LT(s.random(), 1.0);
    auto t = korvan::mother::reseed(3);
    const std::int32_t die = t.irandom(1, 6);
    EXPECT_TRUE(die >= 1 && die <= 6) << die;
}

// Edge dividends and divisors, then random ones, against the built-in / and %.
TEST(KorvanHpp, DivisorsDivideAsTheBuiltInOperators) {
    const std::uint32_t udivisors[] = {1, 2, 3, 7, 10, 641, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF};
    const std::uint32_t udividends[] = {0, 1, 2, 6, 7, 8, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    std::mt19937 mt(5);
    for (std::uint32_t dv : udivisors) {
        const korvan::divisor<std::uint32_t> d(dv);
        EXPECT_EQ(d.value(), dv);
        for (std::uint32_t x : udividends) {
            EXPECT_EQ(x / d, x / dv) << x << " / " << dv;
            EXPECT_EQ(x % d, x % dv) << x << " % " << dv;
        }
        for (int i = 0; i < 2000; ++i) {
            const std::uint32_t x = mt();
            ASSERT_EQ(x / d, x / dv) << x << " / " << dv;
        }
        std::uint32_t y = 0xFFFFFFFF;
        y /= d;
        EXPECT_EQ(y, 0xFFFFFFFFu / dv);
    }
    const std::int32_t sdivisors[] = {1, 2, 3, 7, 10, 641, 0x40000000, INT32_MAX - 1, INT32_MAX};
    const std::int32_t sdividends[] = {0, 1, -1, 6, -6, 7, -7, 8, -8, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    for (std::int32_t dv : sdivisors) {
        const korvan::divisor<std::int32_t> d(dv);
        for (std::int32_t x : sdividends) {
            EXPECT_EQ(x / d, x / dv) << x << " / " << dv;
            EXPECT_EQ(x % d, x % dv) << x << " % " << dv;
        }
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t x = std::int32_t(mt());
            ASSERT_EQ(x / d, x / dv) << x << " / " << dv;
        }
    }
}

// No divisor object exists that would divide wrongly: 0, and a negative
// signed divisor, fault at construction as a division by zero does.
TEST(KorvanHppDeathTest, DivisorsTheLibraryRefusesFaultAtConstruction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(korvan::divisor<std::uint32_t>{0}, testing::KilledBySignal(SIGFPE), "");
    EXPECT_EXIT(korvan::divisor<std::int32_t>{0}, testing::KilledBySignal(SIGFPE), "");
    EXPECT_EXIT(korvan::divisor<std::int32_t>{-7}, testing::KilledBySignal(SIGFPE), "");
}

// The dividend must be of the divisor's type: int / divisor<uint32_t> is
// refused rather than converted.
template <class X, class D, class = void>
struct divides : std::false_type {};
template <class X, class D>
struct divides<X, D, std::void_t<decltype(std::declval<X>() / std::declval<const D &>())>> : std::true_type {};
static_assert(divides<std::uint32_t, korvan::divisor<std::uint32_t>>::value);
static_assert(divides<std::int32_t, korvan::divisor<std::int32_t>>::value);
static_assert(!divides<std::int32_t, korvan::divisor<std::uint32_t>>::value);
static_assert(!divides<std::uint32_t, korvan::divisor<std::int32_t>>::value);
static_assert(!divides<std::uint64_t, korvan::divisor<std::uint32_t>>::value);

// A temporary haystack is refused: the result would point into it.
template <class H, class = void>
struct searches : std::false_type {};
template <class H>
struct searches<H, std::void_t<decltype(korvan::Kx_strstr(std::declval<H>(), "x"))>> : std::true_type {};
static_assert(searches<const std::string &>::value && searches<std::string &>::value);
static_assert(!searches<std::string>::value && searches<const char *>::value);

TEST(KorvanHpp, StringOverloadsAreTheCFunctionsOnCStr) {
    const std::string a = "Korvan splits, counts and compares", b = "korvan SPLITS, counts and compares";
    const std::string set = "aeiou ";
    // Every mix of std::string and const char* reaches the C function.
    EXPECT_EQ(korvan::Kx_strcmp(a, b), ::Kx_strcmp(a.c_str(), b.c_str()));
    EXPECT_EQ(korvan::Kx_strcmp(a, b.c_str()), ::Kx_strcmp(a.c_str(), b.c_str()));
    EXPECT_EQ(korvan::Kx_strcmp(a.c_str(), b), ::Kx_strcmp(a.c_str(), b.c_str()));
    EXPECT_EQ(korvan::Kx_strcmp("a", "b"), -1);
    EXPECT_EQ(korvan::Kx_stricmp(a, b), 0);
    EXPECT_EQ(korvan::Kx_stricmp(a, "KORVAN"), ::Kx_stricmp(a.c_str(), "KORVAN"));
    EXPECT_EQ(korvan::Kx_stricmp("KORVAN", b), ::Kx_stricmp("KORVAN", b.c_str()));
    EXPECT_EQ(korvan::Kx_strspn(a, "Korvan"), 6u);
    EXPECT_EQ(korvan::Kx_strspn(a, set), ::Kx_strspn(a.c_str(), set.c_str()));
    EXPECT_EQ(korvan::Kx_strspn("aaab", std::string("a")), 3u);
    EXPECT_EQ(korvan::Kx_strcspn(a, ","), 13u);
    EXPECT_EQ(korvan::Kx_strcspn(a, std::string(",")), 13u);
    EXPECT_EQ(korvan::Kx_strcspn("ab,c", std::string(",")), 2u);
    EXPECT_EQ(korvan::strCountInSet(a, set), ::strCountInSet(a.c_str(), set.c_str()));
    EXPECT_EQ(korvan::strCountInSet(a, "o"), 3u);
    EXPECT_EQ(korvan::strCountInSet("oooh", std::string("o")), 3u);
    EXPECT_EQ(korvan::strcount_UTF8(std::string("gr\xC3\xBC\xC3\x9F")), 4u);

    EXPECT_EQ(korvan::Kx_strstr(a, std::string("counts")), a.c_str() + 15);
    EXPECT_EQ(korvan::Kx_strstr(a, "compares"), a.c_str() + 26);
    EXPECT_EQ(korvan::Kx_strstr(a, "absent"), nullptr);
    const char *plain = "find the needle";
    EXPECT_EQ(korvan::Kx_strstr(plain, std::string("needle")), plain + 9);
}

// Up to the first zero byte, as the C functions read it.
TEST(KorvanHpp, StringsAreReadUpToTheirFirstZeroByte) {
    std::string s("abc\0DEF", 7);
    korvan::Kx_strtoupper(s);
    EXPECT_EQ(s, std::string("ABC\0DEF", 7));
    korvan::Kx_strtolower(s);
    EXPECT_EQ(s, std::string("abc\0DEF", 7));
    EXPECT_EQ(korvan::Kx_strcmp(s, "abc"), 0);
    EXPECT_EQ(korvan::Kx_strstr(s, "DEF"), nullptr);
    EXPECT_EQ(korvan::strcount_UTF8(s), 3u);
}

TEST(KorvanHpp, CaseConversionInPlaceKeepsTheLength) {
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u}) {
        std::string s, upper;
        for (std::size_t i = 0; i < n; ++i) s += char("aZ-q\xE4"[i % 5]);
        for (char c : s) upper += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
        std::string t = s;
        korvan::Kx_strtoupper(t);
        EXPECT_EQ(t, upper) << n;
        EXPECT_EQ(t.size(), n);
    }
}

// The C++ names against the C functions they call, each from const char*
// and from std::string (a temporary one included).
TEST(KorvanHpp, CxxNamesAreTheCFunctions) {
    const std::string a = "Korvan splits, counts and compares", b = "korvan SPLITS, counts and compares";
    const char *pa = a.c_str(), *pb = b.c_str();
    EXPECT_EQ(korvan::compare(a, b), ::Kx_strcmp(pa, pb));
    EXPECT_EQ(korvan::compare(pa, "Korvan"), ::Kx_strcmp(pa, "Korvan"));
    EXPECT_EQ(korvan::compare(std::string("a"), "b"), -1);
    EXPECT_EQ(korvan::icompare(a, pb), 0);
    EXPECT_EQ(korvan::icompare("KORVAN", b), ::Kx_stricmp("KORVAN", pb));
    EXPECT_EQ(korvan::count_leading_in(a, "Korvan"), 6u);
    EXPECT_EQ(korvan::count_leading_not_in(a, std::string(",")), 13u);
    EXPECT_EQ(korvan::count_in(pa, "aeiou "), ::strCountInSet(pa, "aeiou "));
    EXPECT_EQ(korvan::count_utf8(std::string("gr\xC3\xBC\xC3\x9F")), 4u);

    struct Search {
        const char *needle;
        std::size_t at;
    };
    for (const Search &c : {Search{"counts", 15}, Search{"compares", 26}, Search{"", 0}, Search{"Korvan", 0},
                            Search{"absent", korvan::npos}, Search{"compares!", korvan::npos}}) {
        EXPECT_EQ(korvan::find(a, c.needle), c.at) << c.needle;
        EXPECT_EQ(korvan::find(a, c.needle), a.find(c.needle)) << c.needle;
    }
    EXPECT_EQ(korvan::find(std::string("temporary haystack"), "hay"), 10u);

    std::string s = "MiXeD 123 \xC4";
    korvan::to_lower(s);
    EXPECT_EQ(s, "mixed 123 \xC4");
    char buffer[] = "MiXeD";
    korvan::to_upper(buffer);
    EXPECT_STREQ(buffer, "MIXED");
    korvan::to_lower(buffer);
    EXPECT_STREQ(buffer, "mixed");
    korvan::to_upper(s);
    EXPECT_EQ(s, "MIXED 123 \xC4");
}

// A token inside a larger buffer, compared without a terminator of its own:
// the buffer is read-only and its last byte is the token's last, right
// before an inaccessible page, so neither a write nor a read past the view
// goes unnoticed.
TEST(KorvanHpp, IcompareViewComparesATokenInPlace) {
    const long page = sysconf(_SC_PAGESIZE);
    char *const map =
        static_cast<char *>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(map, MAP_FAILED);
    ASSERT_EQ(mprotect(map + page, page, PROT_NONE), 0);
    const std::string text = "GET /index.html HTTP/1.1\r\nContent-LENGTH";
    char *const buf = map + page - text.size();
    std::memcpy(buf, text.data(), text.size());
    ASSERT_EQ(mprotect(map, page, PROT_READ), 0);
    const std::string_view method(buf, 3), header(buf + 26, 14);

    struct Case {
        std::string_view token, word;
        int sign;
    };
    const std::string long_a(300, 'a'), long_b = std::string(299, 'A') + "b", long_upper(300, 'A');
    for (const Case &c : {Case{method, "get", 0}, Case{method, "GETS", -1}, Case{method, "GE", 1},
                          Case{header, "content-length", 0}, Case{header, "Content-Type", -1}, Case{method, "", 1},
                          Case{"", "", 0}, Case{long_a, long_b, -1}, Case{long_a, long_upper, 0}}) {
        const int got = korvan::icompare_view(c.token, c.word);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.token << " / " << c.word;
        EXPECT_EQ(got, ::Kx_stricmp(std::string(c.token).c_str(), std::string(c.word).c_str()));
    }
    ASSERT_EQ(munmap(map, 2 * page), 0);
}

}  // namespace
