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

// RDRAND's retries: 20 attempts per read, back to back.  Its generator
// reseeds itself and serves every core; an attempt that fails means a fault
// of the hardware rather than demand, and waiting would not mend it.
inline constexpr int kRdrandAttempts = 20;

struct CountedRetries {
    int left = 0;
    void begin_read() { left = kRdrandAttempts; }
    bool again() { return --left > 0; }
};

// RDSEED delivers only as fast as the entropy source behind it refills, and
// every core (every tenant of a virtual machine's host) draws on that
// source: attempts fail in runs of dozens or hundreds whenever others draw
// too.  So RDSEED's retries PAUSE between attempts, as the processor
// vendors advise, and are bounded in time-stamp-counter ticks over the whole
// call: kRdseedTicksPerCall plus kRdseedTicksPerRead for each read begun, so
// that reads that come quickly leave time to one that has to wait, and a
// call of n reads waits at most n * 2^21 + 2^26 ticks in all.  The call's
// own share is the larger because the counter also runs while the system
// holds the thread off the processor, for milliseconds on a busy host; a
// read's share is above the time RDSEED takes per read when several cores
// draw on it at once.  Every attempt
// is counted as at least kRdseedTicksPerAttempt ticks (less than any
// processor's RDSEED takes), so a counter that stands still ends the wait
// too.
inline constexpr uint64_t kRdseedTicksPerRead = uint64_t(1) << 21;
inline constexpr uint64_t kRdseedTicksPerCall = uint64_t(1) << 26;
inline constexpr uint64_t kRdseedTicksPerAttempt = 64;

// Clock: now() reads the time-stamp counter, pause() runs one PAUSE.
template <typename Clock>
struct PacedRetries {
    Clock clock;
    uint64_t start = clock.now();
    uint64_t allowed = kRdseedTicksPerCall;
    uint64_t attempts = 0;

    void begin_read() { allowed += kRdseedTicksPerRead; }
    bool again() {
        clock.pause();
        ++attempts;
        const uint64_t elapsed = clock.now() - start, floor = attempts * kRdseedTicksPerAttempt;
        return (elapsed > floor ? elapsed : floor) < allowed;
    }
};

// One read of RDSEED or RDRAND with its retries.  read(v) executes the
// instruction once and returns the carry flag.  A value with every bit set
// counts as a failed attempt as well: processors have shipped whose RDRAND
// reports success while returning all ones on every call, and such a
// source must end in the failure code, not in a seed of all ones.
template <typename Word, typename Read, typename Retries>
inline bool read_random(Read &read, Retries &retries, Word &out) {
    retries.begin_read();
    do {
        Word v;
        if (read(v) && v != Word(~Word(0))) {
            out = v;
            return true;
        }
    } while (retries.again());
    return false;
}

// Fills seeds[0..count-1] from an instruction that delivers Word (32 or 64
// bits) per read and returns code, or 0 at the first read that fails, with
// the words before it stored and the rest untouched.  64-bit reads fill two
// words each, the low half first; an odd count takes the low half of one
// more read, so nothing past the array is written.
template <typename Word, typename Read, typename Retries = CountedRetries>
inline int32_t fill_from_instruction(uint32_t seeds[], int32_t count, int32_t code, Read read, Retries retries = {}) {
    static_assert(sizeof(Word) == 4 || sizeof(Word) == 8);
    if (count < 0) return kSeedNone;
    const uint32_t n = uint32_t(count);
    Word v;
    uint32_t i = 0;
    if constexpr (sizeof(Word) == 8) {
        for (; i + 2 <= n; i += 2) {
            if (!read_random(read, retries, v)) return kSeedNone;
            seeds[i] = uint32_t(v);
            seeds[i + 1] = uint32_t(v >> 32);
        }
    }
    for (; i < n; ++i) {
        if (!read_random(read, retries, v)) return kSeedNone;
        seeds[i] = uint32_t(v);
    }
    return code;
}

// The RDSEED source: every word from RDSEED (code 4), or, should RDSEED run
// dry within its budget, every word again from fallback(seeds, count), the
// RDRAND source (code 3, or 0 if RDRAND fails too or is absent).  No word
// of the two sources is mixed with the other's under a code other than 0.
template <typename Word, typename Read, typename Clock, typename Fallback>
inline int32_t fill_from_rdseed(uint32_t seeds[], int32_t count, Read read, Clock clock, Fallback fallback) {
    const int32_t code = fill_from_instruction<Word>(seeds, count, kSeedRdseed, read, PacedRetries<Clock>{clock});
    if (code != kSeedNone || count < 0) return code;
    return fallback(seeds, count);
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
