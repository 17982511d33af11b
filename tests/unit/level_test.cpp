// The level decision over tables of fake processors (CPUID words of real
// processors where one exists, edited to make the edge cases), both rule
// sets, plus the cache and the real processor's probe.
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "dispatch/cpu_source.h"
#include "dispatch/level.h"
#include "korvan.h"
#include "support/fake_cpu.h"

using kx::CpuidRegs;
using kx::Mode;
using kxtest::FakeCpu;

namespace {

// Builds a fake from leaf 1's ECX and EDX and, where given, leaf 7's EBX, extended leaf
// 0x80000001's ECX and XCR0. Arguments left out are zero, so a feature is absent unless its bit is
// passed.
FakeCpu cpu(uint32_t max_leaf, uint32_t ecx1, uint32_t edx1, uint32_t ebx7 = 0, uint32_t ecx_ext1 = 0,
            uint64_t xcr0 = 0) {
    FakeCpu c;
    // The words stand in the order EAX, EBX, ECX, EDX. CPUID spreads the vendor string over EBX,
    // EDX, ECX, so its last four letters come before its middle four here.
    c.leaf(0, {max_leaf, 0x756E6547, 0x6C65746E, 0x49656E69});  // GenuineIntel
    c.leaf(1, {0x600, 0, ecx1, edx1});
    // With a highest leaf below 7 the leaf is left out and ebx7 is dropped.
    if (max_leaf >= 7) c.leaf(7, {0, ebx7, 0, 0});
    c.leaf(0x80000001, {0, 0, ecx_ext1, 0});
    c.xcr0 = xcr0;
    return c;
}

// Leaf-1 words of real processors.
FakeCpu pentium_mmx() { return cpu(1, 0, 0x008001BF); }
FakeCpu pentium_pro() { return cpu(2, 0, 0x0000FBFF); }
// Differs from pentium_pro only by EDX bit 23 (MMX); bit 24 (FXSR) is still clear.
FakeCpu pentium2_klamath() { return cpu(2, 0, 0x0080FBFF); }
FakeCpu pentium2() { return cpu(2, 0, 0x0183FBFF); }
FakeCpu pentium3() { return cpu(3, 0, 0x0383FBFF); }
FakeCpu pentium4() { return cpu(2, 0x00004400, 0xBFEBFBFF); }
FakeCpu prescott() { return cpu(5, 0x0000441D, 0xBFEBFBFF); }
FakeCpu merom() { return cpu(10, 0x0000E3BD, 0xBFEBFBFF); }
FakeCpu penryn() { return cpu(13, 0x0008E3FD, 0xBFEBFBFF); }
// ECX bits 19, 20 and 23 are SSE4.1, SSE4.2 and POPCNT.
FakeCpu nehalem() { return cpu(11, 0x0098E3BD, 0xBFEBFBFF); }
// XCR0 of 0x7 says the system saves x87, SSE and AVX state; ECX bits 27 and 28 are OSXSAVE and
// AVX.
FakeCpu sandy_bridge() { return cpu(13, 0x1FBAE3FF, 0xBFEBFBFF, 0, 0x1, 0x7); }
FakeCpu haswell() { return cpu(13, 0x7FFAFBBF, 0xBFEBFBFF, 0x000027AB, 0x21, 0x7); }
// XCR0 of 0xE7 adds bits 5 to 7, the three AVX-512 states, to the 0x7 above.
FakeCpu skylake_sp() { return cpu(22, 0x7FFEFBFF, 0xBFEBFBFF, 0xD39FFFFB, 0x121, 0xE7); }

// Edits its own copy, so one processor can serve as the base of several cases.
FakeCpu with(FakeCpu c, std::function<void(FakeCpu &)> edit) {
    edit(c);
    return c;
}
void clear_ecx1(FakeCpu &c, unsigned bit) { c.leaves[{1, 0}].ecx &= ~(1u << bit); }

struct Case {
    const char *name;
    FakeCpu cpu;
    int32_t level32;
    int32_t level64;  // -1: no such 64-bit processor
};

// Most cases take one feature from a processor, and the expected level shows where the climb then
// stops: sandy_bridge falls from 12 to 10 without OSXSAVE although its AVX bit stays set. The two
// rule sets part where XCR0 lacks bit 7, the state of ZMM16 to ZMM31: those registers exist only
// in 64-bit mode, so 32-bit code still reaches 16 while 64-bit code stops at 14.
std::vector<Case> cases() {
    return {
        {"no_cpuid", with(pentium_mmx(), [](FakeCpu &c) { c.has_cpuid = false; }), 0, -1},
        {"highest_leaf_0",
         with(pentium3(),
              [](FakeCpu &c) {
                  // Leaf 1 still holds the Pentium III bits, which would give level 3; the
                  // expected 0 shows that they must not count when leaf 0 does not announce them.
                  c.leaves[{0, 0}].eax = 0;
              }),
         0, -1},
        {"i486_fpu_only", cpu(1, 0, 0x00000001), 0, -1},
        {"pentium_pro_no_mmx", pentium_pro(), 0, -1},
        {"pentium_mmx", pentium_mmx(), 1, -1},
        {"pentium2_without_fxsr", pentium2_klamath(), 2, -1},
        {"pentium2", pentium2(), 2, -1},
        {"pentium3", pentium3(), 3, -1},
        {"pentium3_os_without_sse_saving", with(pentium3(), [](FakeCpu &c) { c.saves_sse = false; }), 2, -1},
        {"pentium4_os_without_sse_saving", with(pentium4(), [](FakeCpu &c) { c.saves_sse = false; }), 2, 4},
        {"pentium4", pentium4(), 4, 4},
        {"prescott", prescott(), 5, 5},
        {"merom", merom(), 6, 6},
        {"penryn_without_popcnt", penryn(), 8, 8},
        {"popcnt_without_sse42", with(nehalem(), [](FakeCpu &c) { clear_ecx1(c, 20); }), 9, 9},
        {"nehalem", nehalem(), 10, 10},
        {"avx_without_osxsave", with(sandy_bridge(), [](FakeCpu &c) { clear_ecx1(c, 27); }), 10, 10},
        {"xcr0_without_avx_state", with(sandy_bridge(), [](FakeCpu &c) { c.xcr0 = 0x3; }), 10, 10},
        {"xcr0_without_sse_state", with(sandy_bridge(), [](FakeCpu &c) { c.xcr0 = 0x5; }), 10, 10},
        {"osxsave_without_avx", with(sandy_bridge(), [](FakeCpu &c) { clear_ecx1(c, 28); }), 10, 10},
        {"sandy_bridge_without_aes", with(sandy_bridge(), [](FakeCpu &c) { clear_ecx1(c, 25); }), 11, 11},
        {"sandy_bridge", sandy_bridge(), 12, 12},
        {"haswell_without_lzcnt",
         with(haswell(),
              [](FakeCpu &c) {
                  // Clears LZCNT, bit 5 of 0x21, along with bit 0.
                  c.leaves[{0x80000001, 0}].ecx = 0;
              }),
         13, 13},
        {"haswell_without_fma", with(haswell(), [](FakeCpu &c) { clear_ecx1(c, 12); }), 13, 13},
        {"haswell", haswell(), 14, 14},
        {"avx512f_xcr0_without_zmm", with(skylake_sp(), [](FakeCpu &c) { c.xcr0 = 0x07; }), 14, 14},
        {"avx512f_xcr0_without_bit6", with(skylake_sp(), [](FakeCpu &c) { c.xcr0 = 0xA7; }), 14, 14},
        {"avx512f_xcr0_without_bit7", with(skylake_sp(), [](FakeCpu &c) { c.xcr0 = 0x67; }), 16, 14},
        {"avx512f_without_bw",
         with(skylake_sp(),
              [](FakeCpu &c) {
                  // Bit 30 is AVX512BW; AVX512F in bit 16 stays, hence 15 and not 14.
                  c.leaves[{7, 0}].ebx &= ~(1u << 30);
              }),
         15, 15},
        {"skylake_sp", skylake_sp(), 16, 16},
    };
}

TEST(Level, FakeProcessors) {
    for (Case c : cases()) {
        SCOPED_TRACE(c.name);
        const kx::CpuSource src = c.cpu.source();
        EXPECT_EQ(kx::decide_level(src, Mode::k32), c.level32);
        if (c.level64 >= 0) {
            c.cpu.has_cpuid = true;  // every x86-64 processor has it
            EXPECT_EQ(kx::decide_level(src, Mode::k64), c.level64);
        }
    }
}

TEST(Level, SixtyFourBitRulesNeverAskForCpuidPresenceOrProbe) {
    // The same fake gets level 2 under the 32-bit rules, so a 4 here cannot have come from heeding
    // saves_sse.
    FakeCpu c = with(pentium4(), [](FakeCpu &f) { f.saves_sse = false; });
    EXPECT_EQ(kx::decide_level(c.source(), Mode::k64), 4);
    EXPECT_EQ(c.probe_calls, 0u);
}

TEST(Level, CacheQueriesTheProcessorOnce) {
    // A processor with OSXSAVE is needed, or the XGETBV count could stay at zero.
    FakeCpu c = haswell();
    // -1 marks an empty cache, since 0 is a valid level.
    std::atomic<int32_t> cache{-1};
    EXPECT_EQ(kx::cached_level(cache, [&] { return c.source(); }), kx::decide_level(c.source()));
    const unsigned cpuid_after_first = c.cpuid_calls, xgetbv_after_first = c.xgetbv_calls;
    // The direct decide_level call above counts on the same fake, so the counters are cleared
    // before the second lookup; any count after this would be a new query.
    c.cpuid_calls = c.xgetbv_calls = 0;
    kx::cached_level(cache, [&] { return c.source(); });
    EXPECT_GT(cpuid_after_first, 0u);
    EXPECT_GT(xgetbv_after_first, 0u);
    EXPECT_EQ(c.cpuid_calls, 0u);
    EXPECT_EQ(c.xgetbv_calls, 0u);
}

TEST(Level, CacheKeepsLevelZeroToo) {
    if (kx::kNativeMode == Mode::k64) GTEST_SKIP() << "no level 0 in the 64-bit build";
    FakeCpu c = with(pentium_mmx(), [](FakeCpu &f) { f.has_cpuid = false; });
    std::atomic<int32_t> cache{-1};
    EXPECT_EQ(kx::cached_level(cache, [&] { return c.source(); }), 0);
    EXPECT_EQ(cache.load(), 0);
    c.has_cpuid = true;  // a second decision would now give another answer
    EXPECT_EQ(kx::cached_level(cache, [&] { return c.source(); }), 0);
}

TEST(Level, RealProcessorMatchesItsOwnDecision) {
    const int32_t level = InstructionSet();
    EXPECT_EQ(level, kx::decide_level(kx::hardware_cpu()));
    EXPECT_EQ(InstructionSet(), level);
    // The scale has no level 7: it goes from 6 (merom) to 8 (penryn).
    EXPECT_NE(level, 7);
    // SSE2 is part of x86-64, so a 64-bit build cannot be below 4.
    EXPECT_GE(level, kx::kNativeMode == Mode::k64 ? 4 : 0);
    EXPECT_LE(level, 16);
}

#if !defined(__x86_64__)
// The probe puts back every x87, MMX and SSE register it touched.
TEST(Level, ProbeLeavesRegistersAsTheyWere) {
    if (!((kx::hw_cpuid(1, 0).edx >> 24) & 1)) GTEST_SKIP() << "no FXSR";
    // FXSAVE and FXRSTOR need a 512-byte area aligned to 16 and fault on a misaligned one.
    alignas(16) uint8_t before[512], after[512];
    // This first save supplies valid control words and MXCSR in bytes 0 to 31. The loop below
    // leaves them alone, because FXRSTOR faults on reserved MXCSR bits.
    __asm__ volatile("fxsave %0" : "=m"(before));
    // Distinct patterns in every x87/MMX register image and XMM0 to XMM7.
    for (int i = 32; i < 288; ++i) before[i] = uint8_t(i * 7 + 3);
    __asm__ volatile("fxrstor %0" : : "m"(before));
    // Saved again so that the baseline is what the registers really hold, not the bytes written
    // into the image.
    __asm__ volatile("fxsave %0" : "=m"(before));
    const bool saved = kx::hardware_cpu().sse_state_saved(nullptr);
    __asm__ volatile("fxsave %0" : "=m"(after));
    __asm__ volatile("fninit");  // leave a clean x87 stack for the test framework
    // Without SSE there are no XMM registers for the probe to see.
    const bool has_sse = (kx::hw_cpuid(1, 0).edx >> 25) & 1;
    EXPECT_EQ(saved, has_sse);
    // ST0-ST7/MM0-MM7: 10 bytes in each 16-byte slot; then XMM0-XMM7.
    for (int r = 0; r < 8; ++r) EXPECT_EQ(std::memcmp(before + 32 + 16 * r, after + 32 + 16 * r, 10), 0) << "ST" << r;
    if (has_sse) {
        // The XMM images start at 32 + 8 * 16 = 160 and take 8 * 16 = 128 bytes.
        EXPECT_EQ(std::memcmp(before + 160, after + 160, 128), 0) << "XMM0-XMM7";
    }
}
#endif

}  // namespace
