// Every variant of every dispatched string export, one list per export, best
// first:
//
//   V(slot, function, name, level it needs, reads, VariantFlag bits)
//
// reads is blocks for a variant that reads whole blocks, which may reach
// past the terminator (its declaration carries KX_BLOCK_READS, its entry
// kReadsPastTerminator), and bytes for one that reads no byte after the
// one where it stops.
// Each list declares its functions (kx::<function>, of the slot's Fn type)
// and makes the constexpr array kx::<slot>_variants that the slot, the
// registry, the tests and the benchmarks read.  A new variant is its source
// file and one line here.  The last variant of every list needs level 0.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <type_traits>

#include "dispatch/exports.h"
#include "dispatch/level_scale.h"
#include "strings/sanitizer.h"

namespace kx {

// AVX-512 variants need kLevelAvx512 (F, DQ, BW and VL) and nothing later;
// they exist in korvan64 only, their list lines inside KX_64(...), since
// 32-bit code has 8 vector registers and takes 64-bit masks in halves.
// AVX2 variants need kLevelAvx2 and nothing of the level above it (their
// bit scans are BSF, which every level has); SSE4.2 variants need
// kLevelSse42 (which implies POPCNT); the SSE2 variant of Kx_stricmp needs
// kLevelSse2, since its fold and compare are plain byte arithmetic, and SSE2
// is the most widely present vector set; the byte-at-a-time variants run
// anywhere.

#if defined(__x86_64__)
#define KX_64(...) __VA_ARGS__
#else
#define KX_64(...)
#endif

#define KX_VARIANTS_strcmp(V)                                                  \
    KX_64(V(strcmp, strcmp_avx512, "avx512", kLevelAvx512, blocks, kBlocks64)) \
    V(strcmp, strcmp_avx2, "avx2", kLevelAvx2, blocks, kWideBlocks)            \
    V(strcmp, strcmp_sse42, "sse4.2", kLevelSse42, blocks, 0)                  \
    V(strcmp, strcmp_byte, "byte", 0, bytes, 0)

#define KX_VARIANTS_stricmp(V)                                                   \
    KX_64(V(stricmp, stricmp_avx512, "avx512", kLevelAvx512, blocks, kBlocks64)) \
    V(stricmp, stricmp_avx2, "avx2", kLevelAvx2, blocks, kWideBlocks)            \
    V(stricmp, stricmp_sse2, "sse2", kLevelSse2, blocks, 0)                      \
    V(stricmp, stricmp_byte, "byte", 0, bytes, 0)

#define KX_VARIANTS_strstr(V)                                                  \
    KX_64(V(strstr, strstr_avx512, "avx512", kLevelAvx512, blocks, kBlocks64)) \
    V(strstr, strstr_avx2, "avx2", kLevelAvx2, blocks, kWideBlocks)            \
    V(strstr, strstr_sse42, "sse4.2", kLevelSse42, blocks, 0)                  \
    V(strstr, strstr_byte, "byte", 0, bytes, 0)

#define KX_VARIANTS_strspn(V)                                                  \
    KX_64(V(strspn, strspn_avx512, "avx512", kLevelAvx512, blocks, kBlocks64)) \
    V(strspn, strspn_avx2, "avx2", kLevelAvx2, blocks, kWideBlocks)            \
    V(strspn, strspn_sse42, "sse4.2", kLevelSse42, blocks, 0)                  \
    V(strspn, strspn_byte, "byte", 0, bytes, 0)

#define KX_VARIANTS_strcspn(V)                                                   \
    KX_64(V(strcspn, strcspn_avx512, "avx512", kLevelAvx512, blocks, kBlocks64)) \
    V(strcspn, strcspn_avx2, "avx2", kLevelAvx2, blocks, kWideBlocks)            \
    V(strcspn, strcspn_sse42, "sse4.2", kLevelSse42, blocks, 0)                  \
    V(strcspn, strcspn_byte, "byte", 0, bytes, 0)

#define KX_VARIANTS_count_in_set(V)                                                        \
    KX_64(V(count_in_set, count_in_set_avx512, "avx512", kLevelAvx512, blocks, kBlocks64)) \
    V(count_in_set, count_in_set_avx2, "avx2", kLevelAvx2, blocks, kWideBlocks)            \
    V(count_in_set, count_in_set_sse42, "sse4.2", kLevelSse42, blocks, 0)                  \
    V(count_in_set, count_in_set_byte, "byte", 0, bytes, 0)

#define KX_VARIANTS_strtolower(V)                                                                           \
    KX_64(V(strtolower, strtolower_avx512, "avx512", kLevelAvx512, blocks, kStoresWholeBlocks | kBlocks64)) \
    V(strtolower, strtolower_avx2, "avx2", kLevelAvx2, blocks, kStoresWholeBlocks | kWideBlocks)            \
    V(strtolower, strtolower_sse42, "sse4.2", kLevelSse42, blocks, kStoresWholeBlocks)                      \
    V(strtolower, strtolower_byte, "byte", 0, bytes, 0)

#define KX_VARIANTS_strtoupper(V)                                                                           \
    KX_64(V(strtoupper, strtoupper_avx512, "avx512", kLevelAvx512, blocks, kStoresWholeBlocks | kBlocks64)) \
    V(strtoupper, strtoupper_avx2, "avx2", kLevelAvx2, blocks, kStoresWholeBlocks | kWideBlocks)            \
    V(strtoupper, strtoupper_sse42, "sse4.2", kLevelSse42, blocks, kStoresWholeBlocks)                      \
    V(strtoupper, strtoupper_byte, "byte", 0, bytes, 0)

#define KX_VARIANTS_count_utf8(V)                                                      \
    KX_64(V(count_utf8, count_utf8_avx512, "avx512", kLevelAvx512, blocks, kBlocks64)) \
    V(count_utf8, count_utf8_avx2, "avx2", kLevelAvx2, blocks, kWideBlocks)            \
    V(count_utf8, count_utf8_sse42, "sse4.2", kLevelSse42, blocks, 0)                  \
    V(count_utf8, count_utf8_byte, "byte", 0, bytes, 0)

// The functions, declared through their slot's type so that a variant whose
// parameters differ from its export's does not compile.
#define KX_READS_blocks KX_BLOCK_READS
#define KX_READS_bytes
#define KX_READS_FLAG_blocks kReadsPastTerminator
#define KX_READS_FLAG_bytes 0u
#define KX_DECLARE_VARIANT(slot, function, name, level, reads, flags) \
    KX_READS_##reads std::remove_pointer_t<decltype(slot##_slot)::Fn> function;
#define KX_VARIANT_ENTRY(slot, function, name, level, reads, flags) \
    {name, function, level, KX_READS_FLAG_##reads | (flags)},
// clang-format off
#define KX_LIST_level(slot)                                                   \
    KX_VARIANTS_##slot(KX_DECLARE_VARIANT)                                    \
    inline constexpr Variant<decltype(slot##_slot)::Fn> slot##_variants[] = { \
        KX_VARIANTS_##slot(KX_VARIANT_ENTRY)};
// clang-format on
#define KX_LIST_features(slot)
#define KX_LIST(name, slot, choice, ...) KX_LIST_##choice(slot)
KX_DISPATCHED_EXPORTS(KX_LIST)
#undef KX_LIST
#undef KX_LIST_features
#undef KX_LIST_level
#undef KX_VARIANT_ENTRY
#undef KX_DECLARE_VARIANT
#undef KX_READS_FLAG_bytes
#undef KX_READS_FLAG_blocks
#undef KX_READS_bytes
#undef KX_READS_blocks

}  // namespace kx
