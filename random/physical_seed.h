// The five sources behind PhysicalSeedD, and the loops they share.  The
// loops take the instruction as a callable, so tests can script failures
// and values that no real processor shows on demand.
#pragma once
#include <stdint.h>

#include "dispatch/exports.h"
#include "random/seed_source.h"

namespace kx {

int32_t seed_rdseed(uint32_t seeds[], int32_t count);
int32_t seed_rdrand(uint32_t seeds[], int32_t count);
int32_t seed_via(uint32_t seeds[], int32_t count);
int32_t seed_tsc(uint32_t seeds[], int32_t count);
int32_t seed_zero(uint32_t seeds[], int32_t count);

// Attempts per read before RDSEED or RDRAND counts as failed.
inline constexpr int kSeedAttempts = 20;

// One read of RDSEED or RDRAND with its retries.  read(v) executes the
// instruction once and returns the carry flag.  A value with every bit set
// counts as a failed attempt as well: processors have shipped whose RDRAND
// reports success while returning all ones on every call, and such a
// source must end in the failure code, not in a seed of all ones.
template <typename Word, typename Read>
inline bool read_random(Read &read, Word &out) {
    for (int attempt = 0; attempt < kSeedAttempts; ++attempt) {
        Word v;
        if (read(v) && v != Word(~Word(0))) {
            out = v;
            return true;
        }
    }
    return false;
}

// Fills seeds[0..count-1] from an instruction that delivers Word (32 or 64
// bits) per read and returns code, or 0 at the first read that fails, with
// the words before it stored and the rest untouched.  64-bit reads fill two
// words each, the low half first; an odd count takes the low half of one
// more read, so nothing past the array is written.
template <typename Word, typename Read>
inline int32_t fill_from_instruction(uint32_t seeds[], int32_t count, int32_t code, Read read) {
    static_assert(sizeof(Word) == 4 || sizeof(Word) == 8);
    if (count < 0) return kSeedNone;
    const uint32_t n = uint32_t(count);
    Word v;
    uint32_t i = 0;
    if constexpr (sizeof(Word) == 8) {
        for (; i + 2 <= n; i += 2) {
            if (!read_random(read, v)) return kSeedNone;
            seeds[i] = uint32_t(v);
            seeds[i + 1] = uint32_t(v >> 32);
        }
    }
    for (; i < n; ++i) {
        if (!read_random(read, v)) return kSeedNone;
        seeds[i] = uint32_t(v);
    }
    return code;
}

// The VIA store: store(dst, bytes) runs one REP XSTORE of bytes (a multiple
// of 4).  The hardware stores whole 8-byte units, so an odd word count
// takes its last word through an 8-byte temporary.
template <typename Store>
inline int32_t fill_from_via(uint32_t seeds[], int32_t count, Store store) {
    if (count < 0) return kSeedNone;
    const uint32_t even = uint32_t(count) & ~1u;
    if (even) store(seeds, 4 * even);
    if (count & 1) {
        alignas(8) uint32_t tail[2] = {0, 0};
        store(tail, 4);
        seeds[even] = tail[0];
    }
    return kSeedVia;
}

// The time-stamp counter tsc (already read): low half, high half, zeros.
inline int32_t fill_from_tsc(uint32_t seeds[], int32_t count, uint64_t tsc) {
    if (count < 0) return kSeedNone;
    for (int32_t i = 0; i < count; ++i) seeds[i] = i == 0 ? uint32_t(tsc) : i == 1 ? uint32_t(tsc >> 32) : 0;
    return kSeedTsc;
}

}  // namespace kx
