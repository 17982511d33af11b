// The CPUID feature bits and XCR0 state bits the library tests, each named
// once: every decision over the processor (the level scale, the seed
// source) reads them by these names.
#pragma once
#include <stdint.h>

#include "dispatch/cpu_source.h"

namespace kx {

enum class CpuidWord : uint8_t { eax, ebx, ecx, edx };

// Bit `bit` of word `word` of CPUID leaf `leaf`, subleaf `subleaf`.
struct CpuidBit {
    uint32_t leaf;
    uint32_t subleaf;
    CpuidWord word;
    uint8_t bit;
};

constexpr uint32_t cpuid_word(const CpuidRegs &r, CpuidWord w) {
    switch (w) {
    case CpuidWord::eax: return r.eax;
    case CpuidWord::ebx: return r.ebx;
    case CpuidWord::ecx: return r.ecx;
    case CpuidWord::edx: return r.edx;
    }
    return 0;
}

// Whether r, the answer of b's leaf and subleaf, has b set.
constexpr bool has_bit(const CpuidRegs &r, CpuidBit b) { return cpuid_bit(cpuid_word(r, b.word), b.bit); }

namespace cpuid {

inline constexpr uint32_t kCentaurLeaves = 0xC0000000u;  // VIA's range; its first leaf names the highest
inline constexpr uint32_t kExtendedLeaves = 0x80000000u;

// clang-format off
inline constexpr CpuidBit kFpu       {1, 0, CpuidWord::edx, 0};
inline constexpr CpuidBit kTsc       {1, 0, CpuidWord::edx, 4};
inline constexpr CpuidBit kCmov      {1, 0, CpuidWord::edx, 15};
inline constexpr CpuidBit kMmx       {1, 0, CpuidWord::edx, 23};
inline constexpr CpuidBit kFxsr      {1, 0, CpuidWord::edx, 24};
inline constexpr CpuidBit kSse       {1, 0, CpuidWord::edx, 25};
inline constexpr CpuidBit kSse2      {1, 0, CpuidWord::edx, 26};
inline constexpr CpuidBit kSse3      {1, 0, CpuidWord::ecx, 0};
inline constexpr CpuidBit kPclmulqdq {1, 0, CpuidWord::ecx, 1};
inline constexpr CpuidBit kSsse3     {1, 0, CpuidWord::ecx, 9};
inline constexpr CpuidBit kFma       {1, 0, CpuidWord::ecx, 12};
inline constexpr CpuidBit kSse41     {1, 0, CpuidWord::ecx, 19};
inline constexpr CpuidBit kSse42     {1, 0, CpuidWord::ecx, 20};
inline constexpr CpuidBit kPopcnt    {1, 0, CpuidWord::ecx, 23};
inline constexpr CpuidBit kAes       {1, 0, CpuidWord::ecx, 25};
inline constexpr CpuidBit kOsxsave   {1, 0, CpuidWord::ecx, 27};
inline constexpr CpuidBit kAvx       {1, 0, CpuidWord::ecx, 28};
inline constexpr CpuidBit kF16c      {1, 0, CpuidWord::ecx, 29};
inline constexpr CpuidBit kRdrand    {1, 0, CpuidWord::ecx, 30};
inline constexpr CpuidBit kBmi1      {7, 0, CpuidWord::ebx, 3};
inline constexpr CpuidBit kAvx2      {7, 0, CpuidWord::ebx, 5};
inline constexpr CpuidBit kBmi2      {7, 0, CpuidWord::ebx, 8};
inline constexpr CpuidBit kAvx512f   {7, 0, CpuidWord::ebx, 16};
inline constexpr CpuidBit kAvx512dq  {7, 0, CpuidWord::ebx, 17};
inline constexpr CpuidBit kRdseed    {7, 0, CpuidWord::ebx, 18};
inline constexpr CpuidBit kAvx512bw  {7, 0, CpuidWord::ebx, 30};
inline constexpr CpuidBit kAvx512vl  {7, 0, CpuidWord::ebx, 31};
inline constexpr CpuidBit kLzcnt     {kExtendedLeaves + 1, 0, CpuidWord::ecx, 5};
// VIA's random-number store, present and enabled (bit 2 is present alone).
inline constexpr CpuidBit kViaRngEnabled {kCentaurLeaves + 1, 0, CpuidWord::edx, 3};
// clang-format on

}  // namespace cpuid

// The register state XCR0 says the operating system saves.
namespace xcr0 {

inline constexpr uint64_t kSse = 1u << 1;
inline constexpr uint64_t kAvx = 1u << 2;
inline constexpr uint64_t kOpmask = 1u << 5;
inline constexpr uint64_t kZmmHi256 = 1u << 6;  // upper halves of zmm0-zmm15
inline constexpr uint64_t kHi16Zmm = 1u << 7;   // zmm16-zmm31, which only 64-bit code has

}  // namespace xcr0

}  // namespace kx
