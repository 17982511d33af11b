// Input: one control byte, then a's bytes, a zero byte, b's bytes.  Control
// bit 0 makes b start with a prefix of a (bits 2 to 7 pick its length), so
// long common prefixes are frequent; bit 1 swaps the case of some letters
// of that prefix.
#include "fuzz/string_fuzz.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kxfuzz {

namespace {

struct Case {
    const char *name;
    CaseFn fn;
};

std::vector<Case> &cases() {
    static std::vector<Case> list;
    return list;
}

}  // namespace

Registration::Registration(const char *name, CaseFn fn) { cases().push_back({name, fn}); }

kxtest::GuardedPages &Placed::pages_a() {
    static kxtest::GuardedPages pages;
    return pages;
}

kxtest::GuardedPages &Placed::pages_b() {
    static kxtest::GuardedPages pages;
    return pages;
}

char *Placed::place(kxtest::GuardedPages &pages, const std::string &s, size_t offset) const {
    const size_t page = size_t(pages.end() - pages.begin()) / 2;
    if (where_ == 0) return pages.place_at_end(s);
    // From 16 bytes before the page boundary (plus offset), or from a page
    // start; long strings are moved back so they and their marker fit.
    size_t at = where_ == 1 ? page - 16 + offset : offset;
    const size_t room = size_t(pages.end() - pages.begin());
    if (at + s.size() + 17 > room) at = room - s.size() - 17;
    char *p = pages.place_at(at, s);
    std::memset(p + s.size() + 1, 'Q', 16);
    return p;
}

bool Placed::tail_intact(const char *p, const std::string &s) const {
    if (p[s.size()] != 0) return false;
    if (where_ == 0) return true;
    for (size_t i = 1; i <= 16; ++i)
        if (p[s.size() + i] != 'Q') return false;
    return true;
}

const char *Placed::where() const {
    return where_ == 0 ? "ending at a guard page" : where_ == 1 ? "across a page boundary" : "at a page start";
}

namespace {

const char *const fuzz_tier = std::getenv("KORVAN_FUZZ_TIER");
bool tier_seen = false;

// A tier that no list holds would fuzz nothing of its own: such a run fails.
[[maybe_unused]] const int tier_check = fuzz_tier == nullptr ? 0 : std::atexit([] {
    if (tier_seen) return;
    std::fprintf(stderr, "no variant of the tier %s was fuzzed\n", fuzz_tier);
    std::_Exit(1);
});

// A variant's name as the test entries write it: every byte but letters and
// digits is '_' (sse4.2 is sse4_2).
bool in_tier(const char *variant, const char *tier) {
    for (;; ++variant, ++tier) {
        const char c = std::isalnum(static_cast<unsigned char>(*variant)) || *variant == 0 ? *variant : '_';
        if (c != *tier) return false;
        if (c == 0) return true;
    }
}

}  // namespace

bool fuzzed(const char *variant, int32_t level) {
    const bool runs = level <= InstructionSet();
    if (fuzz_tier == nullptr) return runs;
    if (!in_tier(variant, fuzz_tier)) return false;
    if (!runs) {
        std::fprintf(stderr, "this processor (level %d) cannot run %s (level %d): tier %s not fuzzed\n",
                     InstructionSet(), variant, level, fuzz_tier);
        std::_Exit(77);
    }
    tier_seen = true;
    return true;
}

void mismatch(const Placed &p, const char *function, const char *variant, long long got, long long want) {
    auto show = [](const char *name, const std::string &s) {
        std::fprintf(stderr, "  %s (%zu bytes):", name, s.size());
        for (unsigned char c : s) std::fprintf(stderr, " %02x", c);
        std::fprintf(stderr, "\n");
    };
    std::fprintf(stderr, "%s, variant %s, strings %s: got %lld, want %lld\n", function, variant, p.where(), got, want);
    show("a", p.sa);
    show("b", p.sb);
    std::abort();
}

}  // namespace kxfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t control = data[0];
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const size_t n = size - 1;
    const size_t a_len = strnlen(rest, n);
    std::string a(rest, a_len);
    std::string b;
    if (a_len < n) b.assign(rest + a_len + 1, strnlen(rest + a_len + 1, n - a_len - 1));
    if (a.size() > 3000 || b.size() > 3000) return 0;  // the pages hold 8 KiB
    if (control & 1) {
        std::string prefix = a.substr(0, std::min<size_t>(a.size(), control >> 2));
        if (control & 2)
            for (size_t i = 0; i < prefix.size(); ++i)
                if (((i + control) & 3) == 0 && ((prefix[i] | 0x20) >= 'a' && (prefix[i] | 0x20) <= 'z'))
                    prefix[i] ^= 0x20;
        b = prefix + b;
    }
    const size_t offset_a = control & 15, offset_b = (control >> 4) & 15;
    for (int where = 0; where < 3; ++where) {
        const kxfuzz::Placed placed(a, b, where, offset_a, offset_b);
        for (const auto &c : kxfuzz::cases()) c.fn(placed);
    }
    return 0;
}
