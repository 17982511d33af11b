/*
 * korvan: processor-tuned string, processor-query, integer and random-number
 * routines for x86 and x86-64.
 *
 * One header for both libraries, korvan64 (x86-64) and korvan32 (32-bit x86,
 * cdecl), usable from C99 and C++.  Link with -lkorvan64 or -lkorvan32, through
 * pkg-config (korvan64, korvan32) or through CMake (find_package(korvan),
 * targets korvan::korvan64 and korvan::korvan32).  The libraries link against
 * nothing, run no code at load and keep all their state in their own static
 * data.  Their SONAME is libkorvan64.so.1 / libkorvan32.so.1, and every
 * function carries the symbol version KORVAN_1.
 *
 * Processors: korvan64 runs on every x86-64 processor; korvan32 on every x86
 * processor from the 80386 on (level 0), called from a stack aligned to 4
 * bytes or more.  Its functions that take or return a double or a float use
 * the x87 unit, which an 80386 or 80486SX without one has only through the
 * operating system's emulation.
 *
 * On Windows the libraries are korvan64.dll and korvan32.dll, which export
 * the same names undecorated (korvan32's are cdecl, as everywhere) and
 * import nothing; link with their import libraries (MinGW: -lkorvan64,
 * -lkorvan32; MSVC: a .lib made from the .def).  There KORVAN_API declares
 * every function __declspec(dllimport).  A fault named below as a signal is
 * the matching exception there: SIGFPE is EXCEPTION_INT_DIVIDE_BY_ZERO,
 * SIGTRAP EXCEPTION_BREAKPOINT, SIGILL EXCEPTION_ILLEGAL_INSTRUCTION.
 *
 * Errors: no function checks its arguments beyond what its comment says (a
 * string is never NULL, a pointer names memory of the stated size), nothing
 * is logged, and the only error reports are in-band values:
 *   0x80000000 (INT32_MIN)  the generators' interval functions, for an
 *                           interval they treat as empty;
 *   method code 0           PhysicalSeedD, when it gave no physical seed;
 *   INT32_MIN               RoundD and RoundF, for a value with no int32
 *                           (out of range, NaN, infinite): the processor's
 *                           integer-indefinite value.
 *
 * Dispatched functions (the nine string functions below, and PhysicalSeedD)
 * choose their variant on their first call and keep it; every later call
 * costs one indirect jump more than a direct call.  A string function takes
 * the first of its variants, best first, that the instruction-set level
 * allows: an AVX2 variant needs level 13, an SSE4.2 variant level 10,
 * Kx_stricmp's SSE2 variant level 4, and the byte-at-a-time variants run at
 * every level.  Every variant gives the same result for every input.
 * PhysicalSeedD chooses by CPUID feature bits.
 *
 * Under valgrind the string functions take their byte-at-a-time variants,
 * which read a string up to its terminator and no further, as the C
 * library's functions do (the vector variants read whole blocks, which may
 * reach past a terminator within its page: sound for the processor, but not
 * told apart by memcheck from a caller's fault).  So memcheck reports
 * nothing in a correct program and reports a caller's unterminated string,
 * or unset bytes before a terminator, as it does for the C library's
 * functions; no suppression is needed (share/korvan/korvan.supp holds none).
 * Natively the test costs nothing: it is made once, on the first call.
 *
 * Threads: no function takes a lock.  String, division, rounding and
 * processor functions may be called from any number of threads.  The
 * generator instances and the ProcessorName buffer are shared: callers
 * serialise their calls on one generator, and read a ProcessorName text only
 * until the next call.
 */
#ifndef KORVAN_H
#define KORVAN_H

/* The release this header belongs to (CHANGELOG.md lists each one).  The
 * major number is the SONAME's and the symbol version's: a program built
 * against a 1.x header runs with every 1.y library from y = x on. */
#define KORVAN_VERSION_MAJOR 1
#define KORVAN_VERSION_MINOR 1
#define KORVAN_VERSION_PATCH 0
#define KORVAN_VERSION_STRING "1.1.0"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(KORVAN_BUILDING)
#define KORVAN_API /* exported by the DLL's .def, undecorated */
#elif defined(_WIN32)
#define KORVAN_API __declspec(dllimport)
#elif defined(KORVAN_BUILDING)
#define KORVAN_API __attribute__((visibility("default")))
#else
#define KORVAN_API
#endif

/* ---------------------------------------------------------------------------
 * Processor: what this processor and operating system offer, and raw access
 * to CPUID and the time-stamp counter.  None of these reports an error.
 * ------------------------------------------------------------------------- */

/* Instruction-set level of this processor and operating system, 0 to 16
 * (never 7; never below 4 in korvan64): 1 x87+MMX, 2 CMOV, 3 SSE, 4 SSE2,
 * 5 SSE3, 6 SSSE3, 8 SSE4.1, 9 POPCNT, 10 SSE4.2, 11 AVX, 12 PCLMUL+AES,
 * 13 AVX2, 14 FMA3+F16C+BMI1/2+LZCNT, 15 AVX-512F, 16 AVX-512DQ/BW/VL.
 * Computed on the first call, then one load. */
KORVAN_API int32_t InstructionSet(void);

/* Writes the vendor code (1 Intel, 2 AMD, 3 VIA, 4 Cyrix, 5 NexGen, 0 other
 * or no CPUID), the family and the model through the non-null pointers;
 * family and model always include the extended fields, whatever the base
 * family.  In korvan32 a processor without CPUID gives 0, 0, 0, and one whose
 * CPUID leaf 0 reports no higher leaf its vendor code with family and model
 * 0.  Always returns 0. */
KORVAN_API int32_t CpuType(int32_t *vendor, int32_t *family, int32_t *model);

/* The 48-byte brand text, up to its first zero and otherwise unchanged
 * (leading and trailing spaces kept), or the 12-character vendor
 * identification when its highest extended leaf is below 0x80000004, then
 * " Family xxH Model xxH" (low 8 bits of each, in hex): at most 68
 * characters.  A brand with no zero byte gives up its 48th character to the
 * suffix.  In korvan32, "80386 or 80486" without CPUID or when leaf 0 reports
 * no higher leaf.  The text lies in one library-owned buffer that every call
 * rewrites and returns; calls from several threads must be serialised, or
 * the text copied. */
KORVAN_API const char *ProcessorName(void);

/* Executes CPUID(leaf, subleaf) and stores EAX, EBX, ECX, EDX in abcd[0..3].
 * Neither the presence of CPUID nor the leaf is checked: an unsupported leaf
 * gives whatever the processor answers. */
KORVAN_API void cpuid_ex(uint32_t abcd[4], uint32_t leaf, uint32_t subleaf);

/* The time-stamp counter, all 64 bits in both builds, read between two
 * CPUID instructions so that the code before has finished and the code after
 * has not begun.  Assumes CPUID and RDTSC exist (a processor without them
 * raises an invalid-opcode fault, SIGILL). */
KORVAN_API uint64_t ReadTSC(void);

/* Executes the breakpoint instruction (INT3); when a debugger or a SIGTRAP
 * handler lets execution go on, returns to the caller.  With neither, the
 * default action of SIGTRAP ends the process. */
KORVAN_API void Kx_DebugBreak(void);

/* ---------------------------------------------------------------------------
 * Strings: zero-terminated, bytes compared as unsigned; only A-Z/a-z have a
 * case.  The vector variants read whole blocks of 16 or 32 bytes, so up to
 * 31 bytes past a terminator, never into a page the string does not reach.
 * ------------------------------------------------------------------------- */

/* a[i] - b[i] (unsigned bytes) at the first difference, terminators counted;
 * 0 for equal strings.  Not reduced to -1/0/+1. */
KORVAN_API int32_t Kx_strcmp(const char *a, const char *b);

/* As Kx_strcmp with A-Z folded to a-z first (bytes above 0x7F unchanged). */
KORVAN_API int32_t Kx_stricmp(const char *a, const char *b);

/* First occurrence of needle in haystack (a pointer into haystack), or
 * NULL.  Bytes match when equal, without case folding; a match never covers
 * the haystack's terminator.  An empty needle gives haystack, also when the
 * haystack is empty. */
KORVAN_API char *Kx_strstr(const char *haystack, const char *needle);

/* The set is a zero-terminated string of any length whose bytes are the
 * members; order and repeats do not matter, the empty string is the empty
 * set and the zero byte is never a member.  From level 10 on, long strings
 * cost about the same per byte whatever the size of the set. */

/* Length of the leading run of str made of bytes in set. */
KORVAN_API size_t Kx_strspn(const char *str, const char *set);

/* Length of the leading run of str made of bytes not in set: the index of
 * the first member, or the length of str. */
KORVAN_API size_t Kx_strcspn(const char *str, const char *set);

/* Number of bytes of str that are in set, each occurrence counted. */
KORVAN_API size_t strCountInSet(const char *str, const char *set);

/* ASCII case conversion in place (A-Z to a-z, or a-z to A-Z; every other
 * byte unchanged).  Only bytes before the terminator are ever written: the
 * terminator and what follows it never are.  The byte-at-a-time variant
 * stores only the bytes it changes; a vector variant stores back, changed or
 * not, every whole block (16, 32 or 64 bytes) before the one holding the
 * terminator, and in that block the bytes up to its last changed one (the
 * changed ones alone, where that block is 64 bytes).  So
 * the string must be writable up to its terminator even where nothing
 * changes, and nobody else may write it during the call. */
KORVAN_API void Kx_strtolower(char *str);
KORVAN_API void Kx_strtoupper(char *str);

/* Number of bytes of str that are not UTF-8 continuation bytes (0x80-0xBF):
 * the number of code points of well-formed UTF-8.  No validation: a stray
 * continuation byte counts nothing, any other byte (0xC0, 0xC1 and 0xF5-0xFF
 * included) counts one. */
KORVAN_API size_t strcount_UTF8(const char *str);

/* ---------------------------------------------------------------------------
 * Division by an invariant divisor, rounding.  A divisor record is prepared
 * once by setdivisor... and then read, never written, by every division: the
 * record is the caller's, and threads may share it.  The rounding functions
 * give INT32_MIN for a value with no int32.
 * ------------------------------------------------------------------------- */

/* Prepared signed divisor, 8 bytes in both builds.  multiplier: the magic
 * number m, 2^31+1 <= m <= 2^32-1, as its 32-bit pattern (so m - 2^32 read
 * as signed); 1 for the divisor 1.  shift: the right shift, 0 to 30. */
typedef struct DivisorI32 {
    int32_t multiplier;
    int32_t shift;
} DivisorI32;

/* Prepared unsigned divisor, 8 bytes in both builds.  multiplier: the magic
 * number less 2^32.  shift1 is 0 (only for the divisor 1) or 1, shift2 0 to
 * 31; the two reserved bytes are zero, so the second word reads as
 * shift1 + 256*shift2. */
typedef struct DivisorU32 {
    uint32_t multiplier;
    uint8_t shift1;
    uint8_t shift2;
    uint8_t reserved[2];
} DivisorU32;

/* Writes the whole of rec for 1 <= d <= 2^31-1, with one hardware division.
 * A divisor of 0 or below is refused as a division by zero is: the
 * processor's divide-error fault (SIGFPE, FPE_INTDIV) is raised before rec
 * is written, so no record is left that gives wrong quotients. */
KORVAN_API void setdivisori32(DivisorI32 *rec, int32_t d);

/* x / d rounded toward zero, exact for every x (INT32_MIN / 1 included):
 * one multiplication, no division instruction, no branch. */
KORVAN_API int32_t dividefixedi32(const DivisorI32 *rec, int32_t x);

/* Writes the whole of rec for d >= 1, with one hardware division.  d = 0 is
 * refused as a division by zero is: the divide-error fault (SIGFPE,
 * FPE_INTDIV) is raised before rec is written. */
KORVAN_API void setdivisoru32(DivisorU32 *rec, uint32_t d);

/* x / d rounded down, exact for every x: one multiplication, no division
 * instruction, no branch. */
KORVAN_API uint32_t dividefixedu32(const DivisorU32 *rec, uint32_t x);

/* x rounded to int32 by one hardware conversion under the caller's rounding
 * mode: the x87 control word in korvan32 (FISTP of the exact value; the
 * precision control plays no part), MXCSR in korvan64 (CVTSD2SI, CVTSS2SI).
 * The library never changes the mode.  Out of range, NaN and infinities
 * give INT32_MIN, the integer-indefinite value, while the invalid exception
 * is masked (the default).  Unmasked, the processor signals the exception
 * instead (korvan32: at the next waiting x87 instruction, as the x87 unit
 * defers it).  The inexact and invalid flags are left as the conversion sets
 * them. */
KORVAN_API int32_t RoundD(double x);
KORVAN_API int32_t RoundF(float x);

/* ---------------------------------------------------------------------------
 * Random numbers.  Every ...D function works on the one library-owned
 * instance of its generator; callers serialise the calls on one generator.
 * Interval functions (...IRandomD, ...IRandomXD) return 0x80000000
 * (INT32_MIN) for an interval they treat as empty; PhysicalSeedD returns the
 * method code 0 when it gave no physical seed.
 *
 * Every double and interval integer is the same under any x87 precision
 * control and any rounding mode (x87 or MXCSR) the caller has set: the
 * doubles are never rounded, and a zero word gives +0.0.
 *
 * Unserialised calls on one generator (a seeding in one thread while
 * another draws, or draws in two threads at once) are the caller's error,
 * in both builds: they lose, repeat or mix words, so the values that follow
 * are no stream of the generator and no seeding's, until the next seeding
 * that no other call overlaps.  They do not crash: every index stays inside
 * the instance and every vector load aligned.  Doubles stay in [0, 1) and
 * interval integers in [min, max] (or 0x80000000 for an empty interval).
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

/* SFMT-11213 (state of 352 words, renewed all at once), combined with the
 * Mother generator by addition when combine != 0 (any non-zero value is 1).
 * Alone, after SFMTgenRandomInitD(s, 0) the n-th SFMTgenBRandomD is the
 * published SFMT-11213's n-th gen_rand32 output after init_gen_rand(s).
 * Seeding from an array is this library's own mixing, not the published
 * init_by_array.  Both builds and both code paths give the same streams.
 *
 * Seed before use.  An instance never seeded delivers 352 zero words (176
 * doubles of 0.0) and then continues as if SFMTgenRandomInitD(0, 0) had
 * been called at that point. */
KORVAN_API void SFMTgenRandomInitD(uint32_t seed, int32_t combine);

/* Reads seeds[0..count-1] only.  A count of 0 or below reads nothing and
 * seeds as count 0. */
KORVAN_API void SFMTgenRandomInitByArrayD(const uint32_t *seeds, int32_t count, int32_t combine);

/* A double in [0, 1), a multiple of 2^-52, from the next two words (a
 * single word left before a renewal is skipped). */
KORVAN_API double SFMTgenRandomD(void);

/* min + the high half of word * (max - min + 1): one word per call, drawn
 * also when max < min, which gives INT32_MIN.  Every interval with
 * min <= max is served; the full range INT32_MIN..INT32_MAX returns
 * min + word, that is every 32-bit value equally often. */
KORVAN_API int32_t SFMTgenIRandomD(int32_t min, int32_t max);

/* Exactly uniform in [min, max] by rejection (fewer than two words per call
 * on average); no word drawn when max <= min (INT32_MIN for max < min).
 * The full range returns min + word. */
KORVAN_API int32_t SFMTgenIRandomXD(int32_t min, int32_t max);

/* The next 32-bit output. */
KORVAN_API uint32_t SFMTgenBRandomD(void);

/* Fills seeds[0..count-1] from the best physical source and returns its
 * code, which names the source of every word: 4 RDSEED, 3 RDRAND, 2 VIA
 * store, 1 time-stamp counter (words 0 and 1 only, the rest 0), 0 no
 * source (all 0), a failure of the last source, or count < 0.  The source
 * is chosen on the first call from CPUID and kept.  korvan64 reads
 * RDSEED/RDRAND 64 bits at a time, korvan32 32 bits.
 *
 * RDSEED runs dry while other cores, or other tenants of a virtual
 * machine's host, draw on it: it then fails for dozens or hundreds of
 * attempts in a row.  Its attempts are spaced by PAUSE and bounded by a
 * budget of time-stamp-counter ticks for the whole call, 2^26 plus 2^21 per
 * read, so a call of r reads (korvan64: count/2 rounded up; korvan32:
 * count) waits at most r * 2^21 + 2^26 ticks for RDSEED: with a 2 GHz
 * counter 35 ms for one word, 0.56 s (korvan64) or 1.08 s (korvan32) for
 * 1000.  Calls take much less unless RDSEED is starved: that bound is what
 * a call costs before falling back to RDRAND when RDSEED never delivers.  Should RDSEED still fail, the whole array is
 * filled again from RDRAND and the code is 3 (0 on a processor that shows RDSEED without RDRAND).  RDRAND, whether
 * chosen or filling in, takes at most 20 attempts per read, back to back: it fails only on faulty hardware.  A read
 * that reports success with every bit set counts as a failed attempt (processors have shipped whose RDRAND returns all
 * ones forever).  Calls in several threads at once share RDSEED's supply: the more of them, the sooner each falls back
 * to RDRAND.
 *
 * After code 0 the array holds no usable seed: a leading part of it may be
 * written, the rest is left as it was; a negative count writes nothing.
 * Nothing past seeds[count-1] is ever written, also for odd counts. */
KORVAN_API int32_t PhysicalSeedD(uint32_t seeds[], int32_t count);

#ifdef __cplusplus
}
#endif

#endif /* KORVAN_H */
