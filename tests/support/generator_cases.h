// The generator cases, once: the seedings of the three generators from
// numbers and from arrays, and the draws of every output form after each.
// The level sweep's digest and the freestanding program both run them, so
// both see the same seeds.  No C library: the freestanding program has none.
#pragma once
#include <stdint.h>

#include "dispatch/level_scale.h"
#include "korvan.h"

namespace kxcases {

enum class Generator { mersenne, mother, sfmt };
enum class Seeding { number, array };
// The first words after a seeding, then each output form.
enum class Output { first, brandom, random, irandom, irandomx };

inline constexpr uint32_t kSeeds[] = {0, 1, 5489, 0xFFFFFFFFu, 19650218};
inline constexpr uint32_t kArrays[][5] = {{0x123, 0x234, 0x345, 0x456, 0}, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}};
inline constexpr int32_t kArrayCounts[] = {0, 1, 4, 5};
inline constexpr int32_t kRanges[][2] = {{0, 0},          {0, 1}, {-5, 5},        {0, 999}, {INT32_MIN, INT32_MAX},
                                         {INT32_MIN, -1}, {7, 3}, {0, 0x7FFFFFFE}};

inline uint64_t bits(double d) {
    uint64_t u;
    __builtin_memcpy(&u, &d, sizeof u);
    return u;
}

// Draws of every output form of one generator after a seeding; irandomx is
// null for the generator that has none.  out(generator, seeding, output,
// value) takes each result.
template <typename Out>
void draw(Out &out, Generator g, Seeding s, uint32_t (*brandom)(), double (*random)(),
          int32_t (*irandom)(int32_t, int32_t), int32_t (*irandomx)(int32_t, int32_t)) {
    for (int i = 0; i < 8; ++i) out(g, s, Output::first, brandom());
    for (int i = 0; i < 700; ++i) out(g, s, Output::brandom, brandom());  // past a regeneration
    for (int i = 0; i < 100; ++i) out(g, s, Output::random, bits(random()));
    for (const auto &r : kRanges)
        for (int i = 0; i < 20; ++i) {
            out(g, s, Output::irandom, uint32_t(irandom(r[0], r[1])));
            if (irandomx) out(g, s, Output::irandomx, uint32_t(irandomx(r[0], r[1])));
        }
}

template <typename Out>
void generator_cases(Out &&out) {
    // Below kLevelSse2 the Mersenne Twister's scalar stream after an array
    // seeding starts one output earlier than the SSE2 path's, by design;
    // that output is skipped, so the results are the same on every processor.
#if defined(__x86_64__)
    const bool mersenne_scalar = false;
#else
    const bool mersenne_scalar = InstructionSet() < kx::kLevelSse2;
#endif
    for (uint32_t seed : kSeeds) {
        MersenneRandomInitD(seed);
        draw(out, Generator::mersenne, Seeding::number, MersenneBRandomD, MersenneRandomD, MersenneIRandomD,
             MersenneIRandomXD);
        MotherRandomInitD(seed);
        draw(out, Generator::mother, Seeding::number, MotherBRandomD, MotherRandomD, MotherIRandomD, nullptr);
        for (int32_t combine = 0; combine < 2; ++combine) {
            SFMTgenRandomInitD(seed, combine);
            draw(out, Generator::sfmt, Seeding::number, SFMTgenBRandomD, SFMTgenRandomD, SFMTgenIRandomD,
                 SFMTgenIRandomXD);
        }
    }
    for (const auto &a : kArrays)
        for (int32_t count : kArrayCounts) {
            MersenneRandomInitByArrayD(a, count);
            if (mersenne_scalar) MersenneBRandomD();
            draw(out, Generator::mersenne, Seeding::array, MersenneBRandomD, MersenneRandomD, MersenneIRandomD,
                 MersenneIRandomXD);
            for (int32_t combine = 0; combine < 2; ++combine) {
                SFMTgenRandomInitByArrayD(a, count, combine);
                draw(out, Generator::sfmt, Seeding::array, SFMTgenBRandomD, SFMTgenRandomD, SFMTgenIRandomD,
                     SFMTgenIRandomXD);
            }
        }
}

}  // namespace kxcases
