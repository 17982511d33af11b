// The three generators seeded from numbers and from arrays, every output
// form.  In the 32-bit build below level 4 the Mersenne Twister's scalar
// path begins its stream after an array seeding one output earlier than the
// SSE2 path, by design; that one output is skipped there, so the digest is
// the same on every processor.
#include <cstring>
#include <initializer_list>

#include "korvan.h"
#include "sweep/digest.h"

namespace {

uint64_t bits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

template <typename B, typename R, typename I, typename X>
void draw(kxdigest::Sink &sink, B brandom, R random, I irandom, X irandomx) {
    for (int i = 0; i < 700; ++i) sink.add(brandom());  // past one regeneration
    for (int i = 0; i < 100; ++i) sink.add(bits(random()));
    const int32_t ranges[][2] = {{0, 0},          {0, 1}, {-5, 5},        {0, 999}, {INT32_MIN, INT32_MAX},
                                 {INT32_MIN, -1}, {7, 3}, {0, 0x7FFFFFFE}};
    for (const auto &r : ranges)
        for (int i = 0; i < 20; ++i) {
            sink.add_signed(irandom(r[0], r[1]));
            if (irandomx) sink.add_signed(irandomx(r[0], r[1]));
        }
}

bool random(kxdigest::Sink &sink) {
    const uint32_t arrays[][5] = {{0x123, 0x234, 0x345, 0x456, 0}, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}};
    const uint32_t seeds[] = {0, 1, 5489, 0xFFFFFFFFu, 19650218};
#if defined(__x86_64__)
    const bool mersenne_scalar = false;
#else
    const bool mersenne_scalar = InstructionSet() < 4;
#endif
    for (uint32_t seed : seeds) {
        MersenneRandomInitD(seed);
        draw(sink, MersenneBRandomD, MersenneRandomD, MersenneIRandomD, MersenneIRandomXD);
        MotherRandomInitD(seed);
        draw(sink, MotherBRandomD, MotherRandomD, MotherIRandomD, (int32_t(*)(int32_t, int32_t)) nullptr);
        for (int32_t combine = 0; combine < 2; ++combine) {
            SFMTgenRandomInitD(seed, combine);
            draw(sink, SFMTgenBRandomD, SFMTgenRandomD, SFMTgenIRandomD, SFMTgenIRandomXD);
        }
    }
    for (const auto &a : arrays)
        for (int32_t count : {0, 1, 4, 5}) {
            MersenneRandomInitByArrayD(a, count);
            if (mersenne_scalar) MersenneBRandomD();
            draw(sink, MersenneBRandomD, MersenneRandomD, MersenneIRandomD, MersenneIRandomXD);
            for (int32_t combine = 0; combine < 2; ++combine) {
                SFMTgenRandomInitByArrayD(a, count, combine);
                draw(sink, SFMTgenBRandomD, SFMTgenRandomD, SFMTgenIRandomD, SFMTgenIRandomXD);
            }
        }
    return true;
}

}  // namespace

KXDIGEST_PART(random, random);
