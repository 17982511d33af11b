// PCMPISTRI and PCMPISTRM with all their answers from one instruction: the
// intrinsics ask for the flags one at a time, and the compiler may issue
// the instruction again for each.  a is the first operand (the pattern, the
// set, the range table), b the second (the data block).  Flags that a
// caller does not read cost nothing.
#pragma once
#include <immintrin.h>
#include <stdint.h>

namespace kx {

// The flags, each a plain local of the caller's so that unread ones vanish:
//   any     CF: some result bit is set
//   b_ends  ZF: b holds a zero byte
//   a_ends  SF: a holds a zero byte
//   bit0    OF: result bit 0

// Index of the lowest set result bit (16 when none).
template <int Imm>
__attribute__((target("sse4.2"), always_inline)) inline unsigned str_index(__m128i a, __m128i b, bool &any,
                                                                           bool &b_ends, bool &a_ends, bool &bit0) {
    unsigned index;
    __asm__("pcmpistri %[imm], %[b], %[a]"
            : "=c"(index), "=@ccc"(any), "=@ccz"(b_ends), "=@ccs"(a_ends), "=@cco"(bit0)
            : [a] "x"(a), [b] "x"(b), [imm] "i"(Imm));
    return index;
}

// The result mask: 16 bits in the low word, or one byte per position.
template <int Imm>
__attribute__((target("sse4.2"), always_inline)) inline __m128i str_mask(__m128i a, __m128i b, bool &any, bool &b_ends,
                                                                         bool &a_ends, bool &bit0) {
    __m128i mask;
    __asm__("pcmpistrm %[imm], %[b], %[a]"
            : "=Yz"(mask), "=@ccc"(any), "=@ccz"(b_ends), "=@ccs"(a_ends), "=@cco"(bit0)
            : [a] "x"(a), [b] "x"(b), [imm] "i"(Imm));
    return mask;
}

// The 16 bits of a bit-mask result.  PCMPISTRM zero-extends a bit mask to
// the whole register, so the low doubleword is already just those bits; a
// mask to 16 bits here would turn each population count into a 16-bit one,
// which merges into the register it writes and costs the counting scans.
__attribute__((target("sse4.2"), always_inline)) inline uint32_t mask_bits(__m128i m) {
    return uint32_t(_mm_cvtsi128_si32(m));
}

// The same instructions with one flag alone, for a loop's exit test.  With a
// single flag output the compiler branches on the flag itself; with several
// it copies them into registers first (SETcc), which on some processors
// costs a scan a third of its speed.
//   stop    CF or ZF: some result bit is set, or b holds a zero byte
template <int Imm>
__attribute__((target("sse4.2"), always_inline)) inline unsigned str_index_stop(__m128i a, __m128i b, bool &stop) {
    unsigned index;
    __asm__("pcmpistri %[imm], %[b], %[a]" : "=c"(index), "=@ccbe"(stop) : [a] "x"(a), [b] "x"(b), [imm] "i"(Imm));
    return index;
}

template <int Imm>
__attribute__((target("sse4.2"), always_inline)) inline __m128i str_mask_stop(__m128i a, __m128i b, bool &stop) {
    __m128i mask;
    __asm__("pcmpistrm %[imm], %[b], %[a]" : "=Yz"(mask), "=@ccbe"(stop) : [a] "x"(a), [b] "x"(b), [imm] "i"(Imm));
    return mask;
}

template <int Imm>
__attribute__((target("sse4.2"), always_inline)) inline __m128i str_mask_ends(__m128i a, __m128i b, bool &b_ends) {
    __m128i mask;
    __asm__("pcmpistrm %[imm], %[b], %[a]" : "=Yz"(mask), "=@ccz"(b_ends) : [a] "x"(a), [b] "x"(b), [imm] "i"(Imm));
    return mask;
}

}  // namespace kx
