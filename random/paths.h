// Which generator paths a build can take, and the level a seeding stores.
//
// The 32-bit build decides per record at seeding: level 4 (SSE2) or more
// takes the SSE2 path, anything lower the scalar path.  The 64-bit build
// always has SSE2 and compiles the choice away.  Core operations take the
// set of paths as a template argument, so tests on a 64-bit machine can
// still drive the scalar path of a record whose level they set.
#pragma once
#include <stdint.h>

#include "dispatch/level.h"
#include "dispatch/level_scale.h"

// The generators' out-of-line kernels, the ones an export calls last.  They
// are declared hidden, so korvan32 calls them directly rather than through
// the PLT (which wants the GOT in EBX), and take their arguments in
// registers there: the call can then be a jump, where cdecl's stack
// arguments would need a frame of the export's own.
#if defined(__ELF__)
#define KX_KERNEL_HIDDEN __attribute__((visibility("hidden")))
#else
#define KX_KERNEL_HIDDEN  // a DLL exports nothing unmarked, and calls inside it directly
#endif
#if defined(__i386__)
#define KX_KERNEL KX_KERNEL_HIDDEN __attribute__((regparm(3)))
#else
#define KX_KERNEL KX_KERNEL_HIDDEN
#endif

namespace kx {

enum class Paths {
    kSse2Only,  // the level stored in a record is never read
    kBoth,      // the stored level picks the path
};

#if defined(__x86_64__)
inline constexpr Paths kBuildPaths = Paths::kSse2Only;
#else
inline constexpr Paths kBuildPaths = Paths::kBoth;
#endif

// The level a seeding on the library-owned instance stores.
inline int32_t seeding_level() {
    if constexpr (kBuildPaths == Paths::kSse2Only) return kLevelSse2;
    return instruction_set();
}

template <Paths P>
inline bool takes_sse2(int32_t level) {
    return P == Paths::kSse2Only || level >= kLevelSse2;
}

}  // namespace kx
