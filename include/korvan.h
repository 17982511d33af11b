/*
 * korvan: processor-tuned string, processor-query, integer and random-number
 * routines for x86 and x86-64.
 *
 * One header for both deliverables, korvan32 (32-bit x86, cdecl) and korvan64
 * (x86-64).  Usable from C99 and C++.  The library links against nothing,
 * runs no code at load and keeps all its state in its own static data.
 *
 * Dispatched functions (the eight string functions below that have an SSE4.2
 * variant, and PhysicalSeedD) choose their variant on their first call and
 * keep it; every later call costs one indirect jump more than a direct call.
 *
 * Threads: no function takes a lock.  String, division, rounding and
 * processor functions may be called from any number of threads.  The
 * generator instances and the ProcessorName buffer are shared: callers
 * serialise their calls on one generator.
 */
#ifndef KORVAN_H
#define KORVAN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KORVAN_BUILDING)
#define KORVAN_API __attribute__((visibility("default")))
#else
#define KORVAN_API
#endif

/* ---------------------------------------------------------------------------
 * Processor
 * ------------------------------------------------------------------------- */

/* Instruction-set level of this processor and operating system, 0 to 16
 * (never 7; never below 4 in korvan64): 1 x87+MMX, 2 CMOV, 3 SSE, 4 SSE2,
 * 5 SSE3, 6 SSSE3, 8 SSE4.1, 9 POPCNT, 10 SSE4.2, 11 AVX, 12 PCLMUL+AES,
 * 13 AVX2, 14 FMA3+F16C+BMI1/2+LZCNT, 15 AVX-512F, 16 AVX-512DQ/BW/VL.
 * Computed on the first call, then one load. */
KORVAN_API int32_t InstructionSet(void);

/* Writes the vendor code (1 Intel, 2 AMD, 3 VIA, 4 Cyrix, 5 NexGen, 0 other
 * or no CPUID), the family and the model (extended fields always added)
 * through the non-null pointers.  Always returns 0. */
KORVAN_API int32_t CpuType(int32_t *vendor, int32_t *family, int32_t *model);

/* The brand text (or the vendor string) followed by " Family xxH Model xxH",
 * in a library-owned 80-byte buffer that the next call overwrites. */
KORVAN_API const char *ProcessorName(void);

/* Executes CPUID(leaf, subleaf) and stores EAX, EBX, ECX, EDX in abcd[0..3]. */
KORVAN_API void cpuid_ex(uint32_t abcd[4], uint32_t leaf, uint32_t subleaf);

/* The time-stamp counter, all 64 bits, serialised by CPUID before and after. */
KORVAN_API uint64_t ReadTSC(void);

/* Executes the breakpoint instruction (INT3), then returns to the caller. */
KORVAN_API void Kx_DebugBreak(void);

/* ---------------------------------------------------------------------------
 * Strings: zero-terminated, bytes compared as unsigned; only A-Z/a-z have a
 * case.  The SSE4.2 variants may read up to 15 bytes past a terminator, never
 * into a page the string does not reach.
 * ------------------------------------------------------------------------- */

/* a[i] - b[i] (unsigned bytes) at the first difference, terminators counted;
 * 0 for equal strings.  Not reduced to -1/0/+1. */
KORVAN_API int32_t Kx_strcmp(const char *a, const char *b);

/* As Kx_strcmp with A-Z folded to a-z first (bytes above 0x7F unchanged). */
KORVAN_API int32_t Kx_stricmp(const char *a, const char *b);

/* First occurrence of needle in haystack, or NULL; an empty needle gives
 * haystack. */
KORVAN_API char *Kx_strstr(const char *haystack, const char *needle);

/* Length of the leading run of str made of bytes in set. */
KORVAN_API size_t Kx_strspn(const char *str, const char *set);

/* Length of the leading run of str made of bytes not in set. */
KORVAN_API size_t Kx_strcspn(const char *str, const char *set);

/* Number of bytes of str that are in set. */
KORVAN_API size_t strCountInSet(const char *str, const char *set);

/* ASCII case conversion in place; the terminator and what follows it are
 * never written. */
KORVAN_API void Kx_strtolower(char *str);
KORVAN_API void Kx_strtoupper(char *str);

/* Number of bytes of str that are not UTF-8 continuation bytes (0x80-0xBF):
 * the number of code points of well-formed UTF-8.  No validation. */
KORVAN_API size_t strcount_UTF8(const char *str);

/* ---------------------------------------------------------------------------
 * Division by an invariant divisor, rounding
 * ------------------------------------------------------------------------- */

/* Prepared signed divisor.  multiplier: the magic number m as its 32-bit
 * pattern (m - 2^32 read as signed), 1 for the divisor 1; shift: 0 to 30. */
typedef struct DivisorI32 {
    int32_t multiplier;
    int32_t shift;
} DivisorI32;

/* Prepared unsigned divisor.  shift1 is 0 or 1, shift2 0 to 31; the two
 * reserved bytes are zero (the second word reads as shift1 + 256*shift2). */
typedef struct DivisorU32 {
    uint32_t multiplier;
    uint8_t shift1;
    uint8_t shift2;
    uint8_t reserved[2];
} DivisorU32;

/* Prepares rec for 1 <= d <= 2^31-1.  A divisor of 0 or below raises the
 * processor's divide-error fault (SIGFPE), as a division by zero would,
 * before rec is touched. */
KORVAN_API void setdivisori32(DivisorI32 *rec, int32_t d);

/* x / d rounded toward zero, without a division instruction. */
KORVAN_API int32_t dividefixedi32(const DivisorI32 *rec, int32_t x);

/* Prepares rec for d >= 1.  d = 0 raises the divide-error fault (SIGFPE)
 * before rec is touched. */
KORVAN_API void setdivisoru32(DivisorU32 *rec, uint32_t d);

/* x / d rounded down, without a division instruction. */
KORVAN_API uint32_t dividefixedu32(const DivisorU32 *rec, uint32_t x);

/* x rounded to int32 under the caller's rounding mode (x87 control word in
 * korvan32, MXCSR in korvan64).  Out of range, NaN and infinities give
 * INT32_MIN (the integer-indefinite value) while invalid is masked. */
KORVAN_API int32_t RoundD(double x);
KORVAN_API int32_t RoundF(float x);

/* ---------------------------------------------------------------------------
 * Random numbers.  Every ...D function works on the one library-owned
 * instance of its generator.  Interval functions return 0x80000000
 * (INT32_MIN) for an interval they treat as empty.
 * ------------------------------------------------------------------------- */

/* Mersenne Twister MT19937.  Every output is a tempered MT19937 word; the
 * seedings throw away a warm-up so callers never see the first ones.
 *
 * MersenneRandomInitD: the n-th value delivered (n from 0) is MT19937
 * output n+37 after init_genrand(seed), on every processor and in both
 * builds.
 * MersenneRandomInitByArrayD: init_by_array(seeds, count) of the published
 * generator; seeds is only read.  The n-th value is MT19937 output n+1, or
 * output n in korvan32 on a processor below SSE2 (its scalar path).  A count
 * of 0 or less reads nothing and seeds as init_genrand(19650218).
 * Every seeding starts from a cleared record: nothing of an earlier stream,
 * interval cache or path choice survives.
 *
 * MersenneBRandomD: the next word.  MersenneRandomD: the next word times
 * 2^-32, in [0, 1 - 2^-32]; replacing a BRandom call by it changes nothing
 * else in the stream.  MersenneIRandomD: min + (word * L >> 32) with
 * L = max - min + 1, one word; 0x80000000 (still one word) when max - min
 * taken modulo 2^32 has its top bit set, which includes every interval of
 * more than 2^31 values; a max below min whose difference wraps to less
 * than 2^31 is served modulo 2^32 ((INT32_MAX, INT32_MIN) gives one of the
 * two).  MersenneIRandomXD: exactly uniform in [min, max]
 * by rejection, one word per attempt; 0x80000000 for max < min and min for
 * max == min, both without drawing.  The full range (INT32_MIN, INT32_MAX)
 * returns the whole word as min + word: exact, one word per call.
 *
 * Before the first seeding every word is 0: MersenneBRandomD returns 0,
 * MersenneRandomD 0.0, and the interval functions min for every interval
 * they accept. */
KORVAN_API void MersenneRandomInitD(uint32_t seed);
KORVAN_API void MersenneRandomInitByArrayD(const uint32_t *seeds, int32_t count);
KORVAN_API double MersenneRandomD(void);
KORVAN_API int32_t MersenneIRandomD(int32_t min, int32_t max);
KORVAN_API int32_t MersenneIRandomXD(int32_t min, int32_t max);
KORVAN_API uint32_t MersenneBRandomD(void);

/* Mother multiply-with-carry generator with four lags:
 *   t = 2111111111 x[n-4] + 1492 x[n-3] + 1776 x[n-2] + 5115 x[n-1] + carry,
 *   x[n] = t mod 2^32, carry = t >> 32.
 * MotherRandomInitD seeds from any 32-bit number (0 included) and steps 20
 * times; the same stream on every processor and in both builds.
 * MotherBRandomD: the next word.  MotherRandomD: the next word times 2^-32,
 * in [0, 1 - 2^-32].  MotherIRandomD: as MersenneIRandomD, with the same
 * 0x80000000 rule.  Each call is one step.
 * Before the first seeding every word is 0: MotherBRandomD returns 0,
 * MotherRandomD 0.0 and MotherIRandomD min. */
KORVAN_API void MotherRandomInitD(uint32_t seed);
KORVAN_API double MotherRandomD(void);
KORVAN_API int32_t MotherIRandomD(int32_t min, int32_t max);
KORVAN_API uint32_t MotherBRandomD(void);

/* SFMT-11213, combined with the Mother generator when combine != 0. */
KORVAN_API void SFMTgenRandomInitD(uint32_t seed, int32_t combine);
KORVAN_API void SFMTgenRandomInitByArrayD(const uint32_t *seeds, int32_t count,
                                          int32_t combine);
KORVAN_API double SFMTgenRandomD(void);
KORVAN_API int32_t SFMTgenIRandomD(int32_t min, int32_t max);
KORVAN_API int32_t SFMTgenIRandomXD(int32_t min, int32_t max);
KORVAN_API uint32_t SFMTgenBRandomD(void);

/* Fills seeds[0..count-1] from the best physical source and returns its
 * code: 4 RDSEED, 3 RDRAND, 2 VIA store, 1 time-stamp counter (words 0 and 1
 * only, the rest 0), 0 no source (all 0), a source failure or count < 0. */
KORVAN_API int32_t PhysicalSeedD(uint32_t seeds[], int32_t count);

#ifdef __cplusplus
}
#endif

#endif /* KORVAN_H */
