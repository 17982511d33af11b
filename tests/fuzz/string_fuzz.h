// The string fuzz target's frame.  Each input becomes two strings, a and b,
// and each registered case checks its functions (the variants fuzzed, see
// fuzzed, and the export) against a plain reference with the
// strings in several placements: ending right before a guard page, and
// straddling a page boundary into a readable page.  A mismatch aborts, so
// libFuzzer keeps the input.  Cases live one file per family and register
// themselves; tests/fuzz/CMakeLists.txt lists the files.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/guard_page.h"
#include "support/variants.h"

namespace kxfuzz {

class Placed {
  public:
    Placed(const std::string &a, const std::string &b, int where, size_t offset_a, size_t offset_b)
        : sa(a), sb(b), where_(where), offset_a_(offset_a), offset_b_(offset_b) {}

    const std::string sa, sb;

    // A fresh copy of the string, so cases that write may call again.
    // Unless it ends at the guard page, 16 marker bytes follow its
    // terminator, which tail_intact checks.
    char *a() const { return place(pages_a(), sa, offset_a_); }
    char *b() const { return place(pages_b(), sb, offset_b_); }
    bool tail_intact(const char *p, const std::string &s) const;

    const char *where() const;

  private:
    static kxtest::GuardedPages &pages_a();
    static kxtest::GuardedPages &pages_b();
    char *place(kxtest::GuardedPages &pages, const std::string &s, size_t offset) const;

    int where_;
    size_t offset_a_, offset_b_;
};

using CaseFn = void (*)(const Placed &);

struct Registration {
    Registration(const char *name, CaseFn fn);
};

#define KXFUZZ_CASE(name, fn) static const ::kxfuzz::Registration kxfuzz_case_##name(#name, fn)

// Prints the inputs and aborts.
[[noreturn]] void mismatch(const Placed &p, const char *function, const char *variant, long long got, long long want);

// Whether a variant is fuzzed in this run.  With KORVAN_FUZZ_TIER set (a
// tier as the test entries name it: avx512, sse4_2, ...) only that tier's
// variants are, and one the processor cannot run ends the run with status
// 77; a run in which no variant was of the tier fails as it ends.  Unset,
// every variant the processor runs is.
bool fuzzed(const char *variant, int32_t level);

// Checks call(fn) == want for every fuzzed variant in list.
template <typename Fn, size_t N, typename Call>
void each_variant(const Placed &p, const char *function, const kx::Variant<Fn> (&list)[N], Call call, long long want) {
    for (const auto &v : list) {
        if (!fuzzed(v.name, v.level)) continue;
        const long long got = call(v.fn);
        if (got != want) mismatch(p, function, v.name, got, want);
    }
}

inline void expect(const Placed &p, const char *function, long long got, long long want) {
    if (got != want) mismatch(p, function, "export", got, want);
}

}  // namespace kxfuzz
