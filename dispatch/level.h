// The instruction-set level: the decision over a CpuSource, and the cached
// value that InstructionSet and the resolvers read.
#pragma once
#include <atomic>
#include <stdint.h>

#include "dispatch/cpu_source.h"

namespace kx {

// Which rules apply: the 32-bit build tests CPUID, x87/MMX, CMOV, FXSR, the
// save-and-restore probe, SSE and SSE2; the 64-bit build takes them as given
// and also needs the upper sixteen vector registers saved for AVX-512.
enum class Mode { k32, k64 };

#if defined(__x86_64__)
inline constexpr Mode kNativeMode = Mode::k64;
#else
inline constexpr Mode kNativeMode = Mode::k32;
#endif

// Grades the processor described by src.  Stops at the first missing feature
// and never executes a query that could fault on that processor.
int32_t decide_level(const CpuSource &src, Mode mode = kNativeMode);

// Decides the level from src and stores it in cache.  Racing first calls
// all store the same value.
int32_t decide_and_store(std::atomic<int32_t> &cache, const CpuSource &src);

// The level from cache; only while the cache is still negative is source()
// asked for the processor and the level decided, so a known level costs one
// load and one sign test.
template <typename Source>
inline int32_t cached_level(std::atomic<int32_t> &cache, Source &&source) {
    const int32_t level = cache.load(std::memory_order_relaxed);
    if (level >= 0) [[likely]]
        return level;
    return decide_and_store(cache, source());
}

// InstructionSet's own cache over the real processor.
int32_t instruction_set();

}  // namespace kx
