// PhysicalSeedD: the choice of source on fake processors, the loops of each
// source on scripted instructions, and the real export on this processor.
#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "random/seed_slot.h"
#include "random/seed_source.h"
#include "korvan.h"
#include "random/physical_seed.h"
#include "support/expected_seed.h"
#include "support/fake_cpu.h"
#include "support/guard_page.h"

namespace {

using kx::Mode;

constexpr uint32_t kRdseedEbx = 1u << 18, kRdrandEcx = 1u << 30, kTscEdx = 1u << 4;
constexpr uint32_t kViaPresent = 1u << 2, kViaEnabled = 1u << 3;

kxtest::FakeCpu processor(uint32_t highest, uint32_t l1_ecx, uint32_t l1_edx, uint32_t l7_ebx,
                          uint32_t centaur_highest = 0, uint32_t centaur_edx = 0) {
    kxtest::FakeCpu cpu;
    cpu.leaf(0, {highest, 0x756E6547, 0x6C65746E, 0x49656E69})
        .leaf(1, {0x306C3, 0, l1_ecx, l1_edx})
        .leaf(7, {0, l7_ebx, 0, 0})
        .leaf(0xC0000000u, {centaur_highest, 0, 0, 0})
        .leaf(0xC0000001u, {0, 0, 0, centaur_edx});
    return cpu;
}

TEST(SeedSource, BestSourceTheCpuidBitsShow) {
    const struct {
        const char *what;
        kxtest::FakeCpu cpu;
        int32_t expected;
    } cases[] = {
        {"RDSEED and RDRAND", processor(0xD, kRdrandEcx, kTscEdx, kRdseedEbx), 4},
        {"RDSEED alone", processor(7, 0, kTscEdx, kRdseedEbx), 4},
        {"RDRAND alone", processor(0xD, kRdrandEcx, kTscEdx, 0), 3},
        {"RDSEED bit beyond the highest leaf", processor(6, kRdrandEcx, kTscEdx, kRdseedEbx), 3},
        {"VIA generator present and enabled", processor(1, 0, kTscEdx, 0, 0xC0000004u, kViaPresent | kViaEnabled), 2},
        {"VIA generator present, not enabled", processor(1, 0, kTscEdx, 0, 0xC0000004u, kViaPresent), 1},
        {"VIA bits without a leaf above 0xC0000000",
         processor(1, 0, kTscEdx, 0, 0xC0000000u, kViaPresent | kViaEnabled), 1},
        {"RDRAND beats VIA", processor(1, kRdrandEcx, kTscEdx, 0, 0xC0000001u, kViaEnabled), 3},
        {"time-stamp counter only", processor(1, 0, kTscEdx, 0), 1},
        {"nothing", processor(1, 0, 0, 0), 0},
    };
    for (const auto &c : cases)
        for (Mode mode : {Mode::k32, Mode::k64}) {
            SCOPED_TRACE(::testing::Message() << c.what << (mode == Mode::k32 ? ", 32-bit" : ", 64-bit"));
            EXPECT_EQ(kx::decide_seed_method(c.cpu.source(), mode), c.expected);
        }
}

TEST(SeedSource, ThirtyTwoBitRulesStopBeforeAnyFurtherQuery) {
    kxtest::FakeCpu no_cpuid = processor(0xD, kRdrandEcx, kTscEdx, kRdseedEbx);
    no_cpuid.has_cpuid = false;
    EXPECT_EQ(kx::decide_seed_method(no_cpuid.source(), Mode::k32), 0);
    EXPECT_EQ(no_cpuid.cpuid_calls, 0u);

    // A highest leaf of 0 ends the 32-bit choice; the 64-bit build has no
    // such step and goes on to leaf 1.
    const kxtest::FakeCpu leaf0_only = processor(0, kRdrandEcx, kTscEdx, kRdseedEbx);
    EXPECT_EQ(kx::decide_seed_method(leaf0_only.source(), Mode::k32), 0);
    EXPECT_EQ(leaf0_only.cpuid_calls, 1u);
    EXPECT_EQ(kx::decide_seed_method(leaf0_only.source(), Mode::k64), 3);
}

TEST(SeedSource, VariantListServesEachCode) {
    for (int32_t code = 0; code <= 4; ++code) EXPECT_EQ(kx::seed_variant_for(code), kx::seed_variants[4 - code].fn);
    EXPECT_EQ(kx::seed_variant_for(kx::kSeedRdseed), &kx::seed_rdseed);
    EXPECT_EQ(kx::seed_variant_for(kx::kSeedRdrand), &kx::seed_rdrand);
    EXPECT_EQ(kx::seed_variant_for(kx::kSeedVia), &kx::seed_via);
    EXPECT_EQ(kx::seed_variant_for(kx::kSeedTsc), &kx::seed_tsc);
    EXPECT_EQ(kx::seed_variant_for(kx::kSeedNone), &kx::seed_zero);
}

// A scripted RDSEED/RDRAND: each attempt answers (carry, value); once the
// script is used up every attempt fails.
struct ScriptedInstruction {
    std::vector<std::pair<bool, uint64_t>> answers;
    size_t attempts = 0;

    template <typename Word>
    bool operator()(Word &v) {
        const auto a = attempts < answers.size() ? answers[attempts] : std::pair<bool, uint64_t>{false, 0};
        ++attempts;
        v = Word(a.second);
        return a.first;
    }
    ScriptedInstruction &fail(int times) {
        while (times-- > 0) answers.push_back({false, 0});
        return *this;
    }
    ScriptedInstruction &give(uint64_t value, int times = 1) {
        while (times-- > 0) answers.push_back({true, value});
        return *this;
    }
};

constexpr uint32_t kUntouched = 0xDEADBEEF;
constexpr int kGuard = 4;

// The array under test followed by guard words.
struct SeedArray {
    std::vector<uint32_t> words;
    explicit SeedArray(int32_t count) : words(size_t(count > 0 ? count : 0) + kGuard, kUntouched) {}
    uint32_t *data() { return words.data(); }
    uint32_t operator[](size_t i) const { return words[i]; }
    bool untouched_from(size_t i) const {
        for (; i < words.size(); ++i)
            if (words[i] != kUntouched) return false;
        return true;
    }
};

template <typename Word>
int32_t fill(SeedArray &a, int32_t count, ScriptedInstruction &ins) {
    return kx::fill_from_instruction<Word>(a.data(), count, 3, [&](Word &v) { return ins(v); });
}

template <typename Word>
class InstructionLoop : public ::testing::Test {};
using Widths = ::testing::Types<uint32_t, uint64_t>;
TYPED_TEST_SUITE(InstructionLoop, Widths);

TYPED_TEST(InstructionLoop, TwentyFailedAttemptsLeaveTheArrayUntouched) {
    for (int32_t count : {1, 2, 5}) {
        SeedArray a(count);
        ScriptedInstruction ins;
        EXPECT_EQ(fill<TypeParam>(a, count, ins), 0) << count;
        EXPECT_EQ(ins.attempts, 20u);
        EXPECT_TRUE(a.untouched_from(0));
    }
    // The twentieth attempt still counts.
    SeedArray a(1);
    ScriptedInstruction ins;
    ins.fail(19).give(0x12345678);
    EXPECT_EQ(fill<TypeParam>(a, 1, ins), 3);
    EXPECT_EQ(a[0], 0x12345678u);
    EXPECT_TRUE(a.untouched_from(1));
}

// A processor whose RDRAND reports success with all ones every time.
TYPED_TEST(InstructionLoop, AllOnesCountsAsAFailedAttempt) {
    const uint64_t ones = uint64_t(TypeParam(~TypeParam(0)));
    SeedArray a(4);
    ScriptedInstruction stuck;
    stuck.give(ones, 100);
    EXPECT_EQ(fill<TypeParam>(a, 4, stuck), 0);
    EXPECT_EQ(stuck.attempts, 20u);
    EXPECT_TRUE(a.untouched_from(0));

    // An all-ones read among good ones only costs an attempt.
    SeedArray b(1);
    ScriptedInstruction flaky;
    flaky.give(ones, 5).fail(3).give(0x0BADF00D);
    EXPECT_EQ(fill<TypeParam>(b, 1, flaky), 3);
    EXPECT_EQ(flaky.attempts, 9u);
    EXPECT_EQ(b[0], 0x0BADF00Du);

    // Only the whole word counts: half a 64-bit word of ones is a value.
    if (sizeof(TypeParam) == 8) {
        SeedArray c(2);
        ScriptedInstruction half;
        half.give(0x00000000FFFFFFFFull);
        EXPECT_EQ(fill<TypeParam>(c, 2, half), 3);
        EXPECT_EQ(c[0], 0xFFFFFFFFu);
        EXPECT_EQ(c[1], 0u);
    }
}

TYPED_TEST(InstructionLoop, FailureAfterSomeReadsKeepsTheirWords) {
    constexpr bool wide = sizeof(TypeParam) == 8;
    SeedArray a(7);
    ScriptedInstruction ins;
    ins.give(0x1111111122222222ull).give(0x3333333344444444ull).fail(20).give(0x5555555566666666ull);
    EXPECT_EQ(fill<TypeParam>(a, 7, ins), 0);
    EXPECT_EQ(ins.attempts, 22u);
    if (wide) {
        EXPECT_EQ(a.words,
                  (std::vector<uint32_t>{0x22222222, 0x11111111, 0x44444444, 0x33333333, kUntouched, kUntouched,
                                         kUntouched, kUntouched, kUntouched, kUntouched, kUntouched}));
    } else {
        EXPECT_EQ(a[0], 0x22222222u);
        EXPECT_EQ(a[1], 0x44444444u);
        EXPECT_TRUE(a.untouched_from(2));
    }
}

TYPED_TEST(InstructionLoop, EveryCountFillsExactlyItsWords) {
    constexpr bool wide = sizeof(TypeParam) == 8;
    for (int32_t count = 0; count <= 9; ++count) {
        SCOPED_TRACE(count);
        SeedArray a(count);
        ScriptedInstruction ins;
        for (uint64_t k = 1; k <= 10; ++k) ins.give(k << 32 | (0x100 + k));
        EXPECT_EQ(fill<TypeParam>(a, count, ins), 3);
        const size_t reads = wide ? size_t(count + 1) / 2 : size_t(count);
        EXPECT_EQ(ins.attempts, reads);
        for (int32_t i = 0; i < count; ++i) {
            // 64-bit reads: the low half first; the odd last word takes the
            // low half of one more read.
            const uint64_t k = wide ? uint64_t(i / 2 + 1) : uint64_t(i + 1);
            const uint32_t expected = wide && (i & 1) ? uint32_t(k) : uint32_t(0x100 + k);
            EXPECT_EQ(a[size_t(i)], expected) << i;
        }
        EXPECT_TRUE(a.untouched_from(size_t(count)));
    }
}

TYPED_TEST(InstructionLoop, NegativeCountReadsAndWritesNothing) {
    for (int32_t count : {-1, -2, INT32_MIN}) {
        SeedArray a(0);
        ScriptedInstruction ins;
        ins.give(1, 4);
        EXPECT_EQ(fill<TypeParam>(a, count, ins), 0);
        EXPECT_EQ(ins.attempts, 0u);
        EXPECT_TRUE(a.untouched_from(0));
    }
}

// Words as reads of Word deliver them: 64-bit reads fill two words, the low
// half first, and an odd count takes the low half of one more read.
template <typename Word>
std::vector<uint32_t> words_of(const std::vector<uint64_t> &reads, int32_t count) {
    std::vector<uint32_t> words;
    for (uint64_t r : reads) {
        if (words.size() < size_t(count)) words.push_back(uint32_t(r));
        if (sizeof(Word) == 8 && words.size() < size_t(count)) words.push_back(uint32_t(r >> 32));
    }
    return words;
}

// A source that fails in runs: before each of reads reads, run failed
// attempts, then a success with first, first + 1, ... in both halves; then
// failures only.  A run below 0 is a source that always fails.
ScriptedInstruction in_runs(int run, int reads, uint64_t first) {
    ScriptedInstruction ins;
    for (int i = 0; i < reads && run >= 0; ++i) ins.fail(run).give(first + (uint64_t(i) << 32 | uint64_t(i)));
    return ins;
}
std::vector<uint64_t> values(int reads, uint64_t first) {
    std::vector<uint64_t> v;
    for (int i = 0; i < reads; ++i) v.push_back(first + (uint64_t(i) << 32 | uint64_t(i)));
    return v;
}

constexpr uint64_t kSeedValues = 0x5EED00005EED0000ull, kRandValues = 0x4A4D00004A4D0000ull;

// RDRAND's 20 bare attempts, on a source that fails before every read.
TYPED_TEST(InstructionLoop, RdrandFailingInRuns) {
    constexpr int32_t count = 5;
    constexpr int reads = sizeof(TypeParam) == 8 ? 3 : 5;
    const struct {
        int run;
        int32_t code;
    } cases[] = {{19, 3}, {20, 0}, {1000, 0}, {-1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.run);
        SeedArray a(count);
        ScriptedInstruction ins = in_runs(c.run, reads, kRandValues);
        EXPECT_EQ(fill<TypeParam>(a, count, ins), c.code);
        if (c.code) {
            EXPECT_EQ(std::vector<uint32_t>(a.words.begin(), a.words.begin() + count),
                      words_of<TypeParam>(values(reads, kRandValues), count));
        }
        EXPECT_TRUE(a.untouched_from(c.code ? count : 0));
        EXPECT_EQ(ins.attempts, c.code ? size_t(reads) * 20 : 20u);
    }
}

// A time-stamp counter that moves only when the loop PAUSEs.
struct FakeClock {
    uint64_t *ticks;
    uint64_t per_pause;
    uint64_t now() const { return *ticks; }
    void pause() const { *ticks += per_pause; }
};

// The RDSEED source on a scripted RDSEED, clock and RDRAND (absent when
// rdrand is null), filling a guarded array of count words.
template <typename Word>
struct RdseedCall {
    int32_t count;
    uint64_t per_pause = 1024;
    SeedArray a{count};
    uint64_t ticks = 0;
    int32_t code = -1;

    int32_t run(ScriptedInstruction &rdseed, ScriptedInstruction *rdrand) {
        code = kx::fill_from_rdseed<Word>(
            a.data(), count, [&](Word &v) { return rdseed(v); }, FakeClock{&ticks, per_pause},
            [&](uint32_t s[], int32_t n) {
                return rdrand ? kx::fill_from_instruction<Word>(s, n, 3, [&](Word &v) { return (*rdrand)(v); })
                              : int32_t(kx::kSeedNone);
            });
        return code;
    }
    std::vector<uint32_t> words() const { return {a.words.begin(), a.words.begin() + count}; }
};

template <typename Word>
class RdseedSource : public ::testing::Test {};
TYPED_TEST_SUITE(RdseedSource, Widths);

// On a clock that PAUSE moves by 1024 ticks, the budget of the call (2^26
// ticks) is 65536 attempts and each read brings 2048 more (2^21 ticks).
constexpr int kAttemptsPerRead = 2048, kFirstReadAttempts = 65536 + kAttemptsPerRead;

TYPED_TEST(RdseedSource, FailureRunsWithinTheBudgetStillServeRdseed) {
    constexpr int32_t count = 9;
    constexpr int reads = sizeof(TypeParam) == 8 ? 5 : 9;
    for (int run : {19, 20, 1000}) {
        SCOPED_TRACE(run);
        RdseedCall<TypeParam> call{count};
        ScriptedInstruction rdseed = in_runs(run, reads, kSeedValues), rdrand;
        EXPECT_EQ(call.run(rdseed, &rdrand), 4);
        EXPECT_EQ(call.words(), words_of<TypeParam>(values(reads, kSeedValues), count));
        EXPECT_TRUE(call.a.untouched_from(count));
        EXPECT_EQ(rdseed.attempts, size_t(reads) * size_t(run + 1));
        EXPECT_EQ(call.ticks, uint64_t(reads) * uint64_t(run) * 1024);
        EXPECT_EQ(rdrand.attempts, 0u);
    }
    // The first read's last attempt still counts; one failure more is too many.
    for (int run : {kFirstReadAttempts - 1, kFirstReadAttempts}) {
        SCOPED_TRACE(run);
        RdseedCall<TypeParam> call{1};
        ScriptedInstruction rdseed = in_runs(run, 1, kSeedValues), rdrand = in_runs(0, 1, kRandValues);
        const bool in_time = run < kFirstReadAttempts;
        EXPECT_EQ(call.run(rdseed, &rdrand), in_time ? 4 : 3);
        EXPECT_EQ(call.words()[0], uint32_t(in_time ? kSeedValues : kRandValues));
        EXPECT_EQ(rdseed.attempts, size_t(kFirstReadAttempts));
        EXPECT_TRUE(call.a.untouched_from(1));
    }
}

// Reads that come at once leave their time to later ones; what bounds a call
// is 2^21 ticks per read on average.  Runs of 3000 failures use 952
// attempts more than a read brings, so the 65536 of the call last for 68
// such reads and the 69th runs dry.
TYPED_TEST(RdseedSource, TheBudgetIsTheCallsNotEachReads) {
    constexpr int words_per_read = sizeof(TypeParam) == 8 ? 2 : 1;
    for (int reads : {68, 69}) {
        SCOPED_TRACE(reads);
        const int32_t count = reads * words_per_read;
        RdseedCall<TypeParam> call{count};
        ScriptedInstruction rdseed = in_runs(3000, reads, kSeedValues), rdrand = in_runs(0, reads, kRandValues);
        const bool in_time = reads == 68;
        EXPECT_EQ(call.run(rdseed, &rdrand), in_time ? 4 : 3);
        EXPECT_EQ(call.words(), words_of<TypeParam>(values(reads, in_time ? kSeedValues : kRandValues), count));
        EXPECT_TRUE(call.a.untouched_from(size_t(count)));
        EXPECT_LE(call.ticks, (uint64_t(1) << 26) + uint64_t(reads) * (uint64_t(1) << 21));
    }
}

TYPED_TEST(RdseedSource, DryRdseedRefillsTheWholeArrayFromRdrand) {
    constexpr bool wide = sizeof(TypeParam) == 8;
    constexpr int32_t count = 7;
    constexpr int rand_reads = wide ? 4 : 7;
    // RDSEED that never succeeds, and RDSEED that serves two reads first:
    // either way every word comes from RDRAND, in the same order.
    for (int seed_reads : {0, 2}) {
        SCOPED_TRACE(seed_reads);
        RdseedCall<TypeParam> call{count};
        ScriptedInstruction rdseed = in_runs(0, seed_reads, kSeedValues), rdrand = in_runs(0, rand_reads, kRandValues);
        EXPECT_EQ(call.run(rdseed, &rdrand), 3);
        EXPECT_EQ(call.words(), words_of<TypeParam>(values(rand_reads, kRandValues), count));
        EXPECT_TRUE(call.a.untouched_from(count));
        EXPECT_EQ(rdseed.attempts, size_t(seed_reads) + size_t(kFirstReadAttempts + seed_reads * kAttemptsPerRead));
        EXPECT_EQ(rdrand.attempts, size_t(rand_reads));
    }
    // A clock that stands still: each attempt counts as 64 ticks.
    RdseedCall<TypeParam> still{count};
    still.per_pause = 0;
    ScriptedInstruction never, rdrand = in_runs(0, rand_reads, kRandValues);
    EXPECT_EQ(still.run(never, &rdrand), 3);
    EXPECT_EQ(never.attempts, size_t((1 << 26 | 1 << 21) / 64));
    EXPECT_EQ(still.words(), words_of<TypeParam>(values(rand_reads, kRandValues), count));
}

// Code 0 only when RDRAND fails as well, or is absent: then the array holds
// what the two sources wrote before they failed, and nothing past it.
TYPED_TEST(RdseedSource, RdrandFailingTooGivesTheFailureCode) {
    constexpr bool wide = sizeof(TypeParam) == 8;
    constexpr int32_t count = 7;
    const auto seeded = words_of<TypeParam>(values(2, kSeedValues), count);  // two reads, then dry
    for (int run : {19, 20, 1000, -1}) {
        SCOPED_TRACE(run);
        RdseedCall<TypeParam> call{count};
        ScriptedInstruction rdseed = in_runs(0, 2, kSeedValues);
        // RDRAND: one read, then a run of failures before each further read
        // (-1: absent).
        ScriptedInstruction rdrand = in_runs(0, 1, kRandValues);
        for (int i = 1; i < 4 * count && run >= 0; ++i) rdrand.fail(run).give(kRandValues + i);
        EXPECT_EQ(call.run(rdseed, run < 0 ? nullptr : &rdrand), run == 19 ? 3 : 0);
        if (run == 19) continue;
        std::vector<uint32_t> expected(seeded.begin(), seeded.end());
        if (run >= 0) {
            expected[0] = uint32_t(kRandValues);
            if (wide) expected[1] = uint32_t(kRandValues >> 32);
        }
        expected.resize(size_t(count), kUntouched);
        EXPECT_EQ(call.words(), expected);
        EXPECT_TRUE(call.a.untouched_from(count));
    }
}

TYPED_TEST(RdseedSource, CountsOfZeroAndBelowReadNothing) {
    for (int32_t count : {0, -1, INT32_MIN}) {
        RdseedCall<TypeParam> call{count};
        ScriptedInstruction rdseed, rdrand;
        EXPECT_EQ(call.run(rdseed, &rdrand), count == 0 ? 4 : 0);
        EXPECT_EQ(rdseed.attempts + rdrand.attempts, 0u);
        EXPECT_TRUE(call.a.untouched_from(0));
    }
}

// A scripted REP XSTORE.  Like the hardware it stores whole 8-byte units,
// so a 4-byte store writes 8 bytes.
struct ScriptedStore {
    struct Call {
        void *dst;
        uint32_t bytes;
    };
    std::vector<Call> calls;
    uint8_t next = 0x40;

    void operator()(void *dst, uint32_t bytes) {
        calls.push_back({dst, bytes});
        auto *d = static_cast<uint8_t *>(dst);
        for (uint32_t i = 0; i < (bytes + 7) / 8 * 8; ++i) d[i] = next++;
    }
};

TEST(ViaStore, CountHandling) {
    for (int32_t count : {-5, -1, 0, 1, 2, 5, 8}) {
        SCOPED_TRACE(count);
        SeedArray a(count);
        ScriptedStore store;
        EXPECT_EQ(kx::fill_from_via(a.data(), count, [&](void *d, uint32_t n) { store(d, n); }), count < 0 ? 0 : 2);
        const int32_t even = count > 0 ? count & ~1 : 0;
        size_t call = 0;
        if (even) {
            ASSERT_GT(store.calls.size(), call);
            EXPECT_EQ(store.calls[call].dst, a.data());
            EXPECT_EQ(store.calls[call].bytes, uint32_t(4 * even));
            ++call;
        }
        if (count > 0 && (count & 1)) {
            ASSERT_GT(store.calls.size(), call);
            EXPECT_EQ(store.calls[call].bytes, 4u);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(store.calls[call].dst) % 8, 0u);
            EXPECT_NE(store.calls[call].dst, a.data() + even) << "the tail must go through a temporary";
            // The temporary's first word: the bytes stored after the even part.
            const uint8_t b0 = uint8_t(0x40 + 4 * even);
            EXPECT_EQ(a[size_t(even)],
                      uint32_t(b0) | uint32_t(b0 + 1) << 8 | uint32_t(b0 + 2) << 16 | uint32_t(b0 + 3) << 24);
            ++call;
        }
        EXPECT_EQ(store.calls.size(), call);
        for (int32_t i = 0; i < even; ++i) EXPECT_EQ(a[size_t(i)] & 0xFF, uint32_t(uint8_t(0x40 + 4 * i)));
        EXPECT_TRUE(a.untouched_from(size_t(count > 0 ? count : 0)));
    }
}

TEST(TimeStampCounter, LowHalfHighHalfThenZeros) {
    const uint64_t tsc = 0x0123456789ABCDEFull;
    const struct {
        int32_t count;
        int32_t code;
        std::vector<uint32_t> words;
    } cases[] = {
        {-1, 0, {}},
        {0, 1, {}},
        {1, 1, {0x89ABCDEF}},
        {2, 1, {0x89ABCDEF, 0x01234567}},
        {5, 1, {0x89ABCDEF, 0x01234567, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        SeedArray a(c.count);
        EXPECT_EQ(kx::fill_from_tsc(a.data(), c.count, tsc), c.code);
        for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(a[i], c.words[i]) << i;
        EXPECT_TRUE(a.untouched_from(c.words.size()));
    }
}

TEST(ZeroFill, ZerosExactlyTheCountAndReportsNoSource) {
    for (int32_t count : {-3, 0, 1, 6}) {
        SeedArray a(count);
        EXPECT_EQ(kx::seed_zero(a.data(), count), 0);
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(a[size_t(i)], 0u);
        EXPECT_TRUE(a.untouched_from(size_t(count > 0 ? count : 0)));
    }
}

// The real instructions, on this processor: each variant it can run, with
// the array ending right before a guard page.
TEST(PhysicalSeed, RunnableVariantsStayInsideTheArray) {
    const int32_t best = kxtest::expected_seed_method();
    std::vector<std::pair<kx::PhysicalSeedFn, int32_t>> runnable = {{kx::seed_zero, 0}};
    if (best >= 1) runnable.push_back({kx::seed_tsc, 1});
    unsigned a, b, c, d;
    if (best >= 3 && __get_cpuid(1, &a, &b, &c, &d) && (c & kRdrandEcx)) runnable.push_back({kx::seed_rdrand, 3});
    if (best == 4) runnable.push_back({kx::seed_rdseed, 4});
    if (best == 2) runnable.push_back({kx::seed_via, 2});
    kxtest::GuardedPages pages;
    for (const auto &[fn, code] : runnable)
        for (int32_t count : {0, 1, 2, 3, 7, 8, 33}) {
            SCOPED_TRACE(::testing::Message() << "code " << code << ", count " << count);
            auto *seeds = reinterpret_cast<uint32_t *>(pages.end()) - count;
            for (int32_t i = 0; i < count; ++i) seeds[i] = kUntouched;
            seeds[-1] = kUntouched;
            EXPECT_PRED2(kxtest::seed_code_fits, fn(seeds, count), code);
            EXPECT_EQ(seeds[-1], kUntouched);
            if (code == 0) {
                for (int32_t i = 0; i < count; ++i) EXPECT_EQ(seeds[i], 0u);
            }
            if (code == 1) {
                for (int32_t i = 2; i < count; ++i) EXPECT_EQ(seeds[i], 0u);
            }
            if (code >= 2 && count == 33) {
                // 1056 random bits equal to the untouched pattern by chance: never.
                int unchanged = 0;
                for (int32_t i = 0; i < count; ++i) unchanged += seeds[i] == kUntouched;
                EXPECT_LT(unchanged, 2);
            }
            EXPECT_EQ(fn(seeds, -1), 0);
        }
}

TEST(PhysicalSeed, ExportUsesTheBestSourceOfThisProcessor) {
    const int32_t code = kxtest::expected_seed_method();
    EXPECT_EQ(PhysicalSeedD(nullptr, 0), code);
    EXPECT_EQ(kx::seed_slot.bound(), kx::seed_variant_for(code));
    uint32_t none[2] = {kUntouched, kUntouched};
    EXPECT_EQ(PhysicalSeedD(none, -1), 0);
    EXPECT_EQ(none[0], kUntouched);

    uint32_t first[16] = {}, second[16] = {};
    EXPECT_PRED2(kxtest::seed_code_fits, PhysicalSeedD(first, 16), code);
    EXPECT_PRED2(kxtest::seed_code_fits, PhysicalSeedD(second, 16), code);
    if (code >= 2) {
        int same = 0;
        for (int i = 0; i < 16; ++i) same += first[i] == second[i];
        EXPECT_LT(same, 3) << "two calls should give different seeds";
    }
}

// Where RDSEED runs dry under other cores' demand, large calls used to end
// in the failure code almost always.  A physical source serves each of
// these calls, RDSEED or RDRAND, with no word left as it was.
TEST(PhysicalSeed, ThousandWordsComeFromAPhysicalSource) {
    const int32_t code = kxtest::expected_seed_method();
    if (code < 3) GTEST_SKIP() << "this processor has neither RDSEED nor RDRAND";
    std::vector<uint32_t> seeds(1000);
    for (int call = 0; call < 3; ++call) {
        std::fill(seeds.begin(), seeds.end(), kUntouched);
        EXPECT_PRED2(kxtest::seed_code_fits, PhysicalSeedD(seeds.data(), 1000), code);
        EXPECT_LT(std::count(seeds.begin(), seeds.end(), kUntouched), 2);
    }
}

}  // namespace
