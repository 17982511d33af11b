// The instruction-set level scale, once: the name of each level and what a
// processor needs to reach it.  decide_level walks the table; every choice
// by level (the variant lists, the generators' paths, the benchmarks) names
// its level here.
//
// The scale is cumulative: detection stops at the first thing missing, so a
// processor at level n has everything every lower level needs.  7 is never
// reached (SSE4.1 goes from 6 to 8).
#pragma once
#include <stdint.h>

#include "dispatch/cpuid_bits.h"

namespace kx {

inline constexpr int32_t kLevel386 = 0;  // nothing beyond the 80386
inline constexpr int32_t kLevelMmx = 1;  // x87 and MMX
inline constexpr int32_t kLevelCmov = 2;
inline constexpr int32_t kLevelSse = 3;  // usable: the operating system saves the SSE registers
inline constexpr int32_t kLevelSse2 = 4;
inline constexpr int32_t kLevelSse3 = 5;
inline constexpr int32_t kLevelSsse3 = 6;
inline constexpr int32_t kLevelSse41 = 8;
inline constexpr int32_t kLevelPopcnt = 9;
inline constexpr int32_t kLevelSse42 = 10;
inline constexpr int32_t kLevelAvx = 11;  // usable: the SSE and AVX state saved
inline constexpr int32_t kLevelAes = 12;  // PCLMULQDQ and AES
inline constexpr int32_t kLevelAvx2 = 13;
inline constexpr int32_t kLevelBmi = 14;      // FMA, F16C, BMI1, BMI2, LZCNT
inline constexpr int32_t kLevelAvx512f = 15;  // usable: the mask and upper vector state saved
inline constexpr int32_t kLevelAvx512 = 16;   // AVX-512 DQ, BW and VL besides F
inline constexpr int32_t kHighestLevel = kLevelAvx512;

// One thing a level needs.  The table lists them in the order they are
// tested, which is also the order in which each becomes safe to ask: CPUID
// only once its presence is known, FXSAVE after FXSR, XGETBV after OSXSAVE,
// leaves 7 and 0x80000001 only on processors with AVX, PCLMULQDQ and AES.
struct LevelNeed {
    enum Kind : uint8_t {
        kEnd,         // past the step's last need
        kCpuid,       // the EFLAGS ID bit toggles (32-bit build)
        kLeaves,      // CPUID reports a leaf above 0 (32-bit build)
        kBit,         // bit
        kSseSaved,    // the FXSAVE/FXRSTOR probe sees the SSE registers saved
        kStateSaved,  // XCR0 has every bit of state (and, in the 64-bit build, of state64)
    } kind = kEnd;
    CpuidBit bit{};
    uint64_t state = 0;
    uint64_t state64 = 0;
};

constexpr LevelNeed needs_bit(CpuidBit b) { return {LevelNeed::kBit, b}; }
constexpr LevelNeed needs_state(uint64_t state, uint64_t state64 = 0) {
    return {LevelNeed::kStateSaved, {}, state, state64};
}

struct LevelStep {
    int32_t level;
    const char *adds;  // the features the level adds, as korvan-info names them
    LevelNeed needs[5];
};

// The steps above level 0, in ascending order.  The 64-bit build takes the
// steps up to kLevelSse2 as given: every x86-64 processor and system has
// them.
inline constexpr LevelStep kLevelSteps[] = {
    {kLevelMmx, "x87 MMX", {{LevelNeed::kCpuid}, {LevelNeed::kLeaves}, needs_bit(cpuid::kFpu), needs_bit(cpuid::kMmx)}},
    {kLevelCmov, "CMOV", {needs_bit(cpuid::kCmov)}},
    {kLevelSse, "SSE", {needs_bit(cpuid::kFxsr), {LevelNeed::kSseSaved}, needs_bit(cpuid::kSse)}},
    {kLevelSse2, "SSE2", {needs_bit(cpuid::kSse2)}},
    {kLevelSse3, "SSE3", {needs_bit(cpuid::kSse3)}},
    {kLevelSsse3, "SSSE3", {needs_bit(cpuid::kSsse3)}},
    {kLevelSse41, "SSE4.1", {needs_bit(cpuid::kSse41)}},
    {kLevelPopcnt, "POPCNT", {needs_bit(cpuid::kPopcnt)}},
    {kLevelSse42, "SSE4.2", {needs_bit(cpuid::kSse42)}},
    {kLevelAvx, "AVX", {needs_bit(cpuid::kOsxsave), needs_state(xcr0::kSse | xcr0::kAvx), needs_bit(cpuid::kAvx)}},
    {kLevelAes, "PCLMULQDQ AES", {needs_bit(cpuid::kPclmulqdq), needs_bit(cpuid::kAes)}},
    {kLevelAvx2, "AVX2", {needs_bit(cpuid::kAvx2)}},
    {kLevelBmi,
     "FMA3 F16C BMI1 BMI2 LZCNT",
     {needs_bit(cpuid::kFma), needs_bit(cpuid::kF16c), needs_bit(cpuid::kBmi1), needs_bit(cpuid::kBmi2),
      needs_bit(cpuid::kLzcnt)}},
    {kLevelAvx512f,
     "AVX-512F",
     {needs_bit(cpuid::kAvx512f), needs_state(xcr0::kOpmask | xcr0::kZmmHi256, xcr0::kHi16Zmm)}},
    {kLevelAvx512,
     "AVX-512DQ AVX-512BW AVX-512VL",
     {needs_bit(cpuid::kAvx512dq), needs_bit(cpuid::kAvx512bw), needs_bit(cpuid::kAvx512vl)}},
};

constexpr bool steps_ascend() {
    int32_t below = kLevel386;
    for (const LevelStep &s : kLevelSteps) {
        if (s.level <= below) return false;
        below = s.level;
    }
    return below == kHighestLevel;
}
static_assert(steps_ascend());

}  // namespace kx
