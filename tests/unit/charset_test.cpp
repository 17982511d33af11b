// Kx_strspn, Kx_strcspn and strCountInSet in every variant the processor
// runs, against plain references.
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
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
    kxtest::add_listed(out, "strspn", kSpan, kx::strspn_variants);
    kxtest::add_listed(out, "strcspn", kComplementSpan, kx::strcspn_variants);
    kxtest::add_listed(out, "strCountInSet", kCount, kx::count_in_set_variants);
    return out;
}

class SetScan : public kxtest::VariantTest<SetScanVariant> {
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
// Seventeen members, then bytes after the terminator in the same chunk,
// one of them from 0x80 up: members of nothing.
const std::string kSeventeenThenRest = kSixteen + std::string("q\0x\xf8z", 5);
const std::string kRest90 = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "x\xf8z";
    return s;
}();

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
        {std::string(90, 'q') + kRest90, kSeventeenThenRest, 90, 0, 90},
        {kRest90 + "q", kSeventeenThenRest, 0, 90, 1},
        {"\x7f\x81", "\x80\xff", 0, 2, 0},
    };
    for (const auto &c : cases) {
        const size_t expected = GetParam().which == kSpan             ? c.span
                                : GetParam().which == kComplementSpan ? c.complement
                                                                      : c.count;
        ASSERT_EQ(expected, reference(GetParam().which, c.str, c.set)) << "table: " << c.str << " | " << c.set;
        for (uint32_t choice = 0; choice < kxtest::kPlacements; ++choice) {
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
    KXTEST_SEED(seed, 777);
    kxtest::StringMaker maker(seed);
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

// Sets of 1 to 255 distinct bytes, with bytes from 0x80 up, only below or
// only from 0x80 up, and with repeats; strings of up to 3 KiB made mostly of
// members or mostly of non-members, so spans and counts run over many
// blocks and across page boundaries, and strings whose lengths sit around
// the offsets where a vector variant changes its method (80 and 512 bytes).
// String and set end right before the guard page or start at any offset of
// a page.
TEST_P(SetScan, AnySetOnLongStrings) {
    kxtest::GuardedPages str_pages(2), set_pages(1);
    std::mt19937 rng(4242);
    const size_t switch_lengths[] = {63, 64, 65, 79, 80, 81, 95, 96, 97, 511, 512, 513, 527, 528, 529, 543, 544};
    const unsigned rounds = kxtest::iterations(4000);
    for (unsigned n = 0; n < rounds; ++n) {
        std::vector<unsigned char> all;
        switch (n % 3) {
        case 0:
            for (unsigned b = 1; b < 256; ++b) all.push_back(b);
            break;
        case 1:
            for (unsigned b = 1; b < 128; ++b) all.push_back(b);
            break;
        default:
            for (unsigned b = 128; b < 256; ++b) all.push_back(b);
        }
        std::shuffle(all.begin(), all.end(), rng);
        const size_t size = n % 5 < 2 ? 1 + rng() % 15 : 16 + rng() % (all.size() - 15);
        std::string set(all.begin(), all.begin() + size);
        if (n % 4 == 0)  // repeats, some at the end of a chunk
            for (int r = 0; r < 8; ++r) set.insert(set.begin() + rng() % set.size(), set[rng() % set.size()]);
        // Outsiders: the rest of the 255 bytes; none when the set has them all.
        std::vector<unsigned char> outside;
        for (unsigned b = 1; b < 256; ++b)
            if (set.find(char(b)) == std::string::npos) outside.push_back(b);
        const double member_share[] = {1.0, 0.999, 0.99, 0.9, 0.5, 0.01, 0.0};
        const double share = member_share[n % 7];
        const size_t length = n % 6 == 0 ? switch_lengths[rng() % std::size(switch_lengths)] : rng() % 3000;
        std::string str(length, ' ');
        for (char &c : str) {
            const bool member = outside.empty() || std::generate_canonical<double, 32>(rng) < share;
            c = char(member ? set[rng() % set.size()] : outside[rng() % outside.size()]);
        }
        const char *s = n % 2 ? str_pages.place_at_end(str) : str_pages.place_at(rng() % 4096, str);
        const char *t = n % 3 ? set_pages.place_at_end(set) : set_pages.place_at(rng() % (4096 - set.size()), set);
        ASSERT_EQ(run(s, t), reference(GetParam().which, str, set))
            << "n=" << n << " set size " << set.size() << " string length " << str.size();
    }
}

// Sets of one to five bytes (some from 0x80 up, one with a repeat), each
// ending right before the guard page, on strings of every length up to
// 400 bytes that end 0 to 63 bytes before theirs: all members, all
// outsiders, and each of those with its last byte of the other kind, so
// that the spans stop at and the counts run to every byte of the first
// blocks and of the blocks after them.
TEST_P(SetScan, FewByteSetsAtEveryLength) {
    kxtest::GuardedPages str_pages(1), set_pages(1);
    const std::string sets[] = {"e",
                                "\xe9",
                                "et",
                                "e\xe9"
                                "a",
                                "etae",
                                "eta\xf0",
                                "etaoi"};
    const std::string outsiders = "xyz\x80\xff";
    const size_t room = size_t(str_pages.end() - str_pages.begin());
    for (const std::string &set_bytes : sets) {
        const char *set = set_pages.place_at_end(set_bytes);
        for (size_t length = 0; length <= 400; ++length) {
            const size_t before = (length * 7) % 64;
            for (int kind = 0; kind < 4; ++kind) {
                const std::string &from = kind < 2 ? set_bytes : outsiders;
                std::string str(length, ' ');
                for (size_t i = 0; i < length; ++i) str[i] = from[(i * 5 + length) % from.size()];
                if (length && kind % 2) str[length - 1] = kind < 2 ? outsiders[length % 5] : set_bytes[0];
                const char *s = str_pages.place_at(room - length - 1 - before, str);
                ASSERT_EQ(run(s, set), reference(GetParam().which, str, set_bytes))
                    << "set \"" << set_bytes << "\" length " << length << " kind " << kind;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, SetScan, ::testing::ValuesIn(all_variants()), kxtest::FunctionVariantName());

}  // namespace
