// Seeds of the randomised tests.  Each test names its own fixed seed, so a
// plain run is the same every time.  KORVAN_TEST_SEED changes them all:
//   KORVAN_TEST_SEED=N       every test draws from N (mixed with its own
//                            seed, so two tests still draw different inputs);
//   KORVAN_TEST_SEED=random  N is chosen once per process.
// A failure reports the KORVAN_TEST_SEED that replays it.  (KXTEST_SEED is
// for GoogleTest tests; a program of its own calls test_seed.)
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace kxtest {

// The run's seed from KORVAN_TEST_SEED, or false in *set when that is unset
// or empty.  A value that is neither a number nor "random" stops the run: a
// replay with a mistyped seed would pass without testing what failed.
inline uint32_t run_seed(bool *set) {
    static const struct Run {
        bool set;
        uint32_t seed;
    } run = [] {
        const char *text = std::getenv("KORVAN_TEST_SEED");
        if (!text || !*text) return Run{false, 0};
        if (std::string(text) == "random") return Run{true, std::random_device{}()};
        char *end = nullptr;
        const unsigned long long v = std::strtoull(text, &end, 0);
        if (*end || v > 0xFFFFFFFFu) {
            std::fprintf(stderr, "KORVAN_TEST_SEED=%s is not a 32-bit number or \"random\"\n", text);
            std::exit(2);
        }
        return Run{true, uint32_t(v)};
    }();
    *set = run.set;
    return run.seed;
}

// The seed of a test whose own seed is own: own itself, or own mixed with the
// run's seed (a multiply-xorshift step, so nearby run seeds diverge).
inline uint32_t test_seed(uint32_t own) {
    bool set = false;
    const uint32_t run = run_seed(&set);
    if (!set) return own;
    uint64_t x = (uint64_t(run) << 32 | own) * 0x9E3779B97F4A7C15u;
    return uint32_t(x >> 32) ^ uint32_t(x);
}

// What a failure prints: how to replay it.
inline std::string seed_note(uint32_t own) {
    bool set = false;
    const uint32_t run = run_seed(&set);
    return set ? "KORVAN_TEST_SEED=" + std::to_string(run) + " (test seed " + std::to_string(test_seed(own)) + ")"
               : "KORVAN_TEST_SEED unset (test seed " + std::to_string(own) + ")";
}

}  // namespace kxtest

// Declares var, the seed of the enclosing test drawn from own, and attaches the
// replay note to every failure in the enclosing scope.
#define KXTEST_SEED(var, own)                      \
    const uint32_t var = ::kxtest::test_seed(own); \
    SCOPED_TRACE(::kxtest::seed_note(own))
