// The case conversion over blocks of any width, for every vector tier.  A
// kernel source includes this file after its tier's begin header, in the
// namespace of the tier's copy of strings/block_scan.h (whose Block, Vec and
// scan_blocks it uses):
//
//   #include "strings/avx2_begin.h"
//   namespace kx::avx2 {
//   #include "strings/case_blocks.h"
//   }
//
// so that each tier has a copy of its own; no include guard, for that
// reason.
//
// Blocks without the terminator go back whole, changed or not (no branch
// per byte).  The terminator's block goes to Stores::store_last
// (strings/case_tail.h), which writes it up to its last changed byte and
// nothing at or after the terminator; it is not written at all when nothing
// in it before the terminator changes.

// What convert returns: the converted block, the bytes it flipped, and
// whether the block holds a zero byte (here rather than through a reference,
// for the crash described in flip_case_blocks).
struct ConvertedBytes {
    Vec block, flipped;  // flipped: 0xFF at each
    bool ends;
};
struct ConvertedBits {
    Vec block;
    Mask flipped;  // one bit per byte
    bool ends;
};

// The conversion that flips the case bit of the letters from first to
// first + 25: x + (0x80 - first) puts those letters at the 26 lowest signed
// byte values, below every other byte, so one signed compare finds them.
// Its constants depend on first alone: the compiler makes them once, before
// the blocks.
__attribute__((always_inline)) inline ConvertedBytes flip_letter_range(Vec v, char first) {
    const Vec letters = Block::less(Block::add(v, Block::splat(char(0x80 - first))), Block::splat(char(-128 + 26)));
    return {Block::bit_xor(v, Block::bit_and(letters, Block::splat(0x20))), letters, Block::zeros(v) != 0};
}

// The stores of the terminator's block at p: up to its last changed byte,
// or none.
template <typename Stores, typename Flipped>
__attribute__((always_inline)) inline void flip_case_end(char *p, Vec block, Flipped flipped, Mask z) {
    Mask m;
    if constexpr (std::is_same_v<Flipped, Mask>)
        m = flipped;
    else
        m = Block::bits(flipped);
    // The bits below z's lowest: (z & -z) - 1, not below_lowest's shift,
    // which GCC computes in mask registers where AVX-512 is enabled, three
    // moves between them and the general registers before the stores.
    m &= (z & (0 - z)) - 1;
    if (m != 0) Stores::store_last(p, block, m);
}

// convert(block): the block with its letters' case bits flipped, the bytes
// it flipped, as a byte mask (0xFF at each) or as a Mask of bits, and
// whether the block holds a zero byte.  Bytes at and after the
// terminator may be flipped: they are never stored.  Stores: store(p, v), a
// whole block, and store_last(p, v, m).
template <typename Stores, typename Convert>
__attribute__((always_inline)) inline void flip_case_blocks(char *str, Convert convert) {
    // The terminator's block as plain values, not a Converted: GCC 12's
    // sanopt pass crashes, in the AddressSanitizer trees, on the
    // use-after-scope marks of an aggregate of vectors or a flag that the
    // step writes by reference.
    Vec last;
    decltype(convert(Vec()).flipped) flipped;
    Mask z;
    char *p;
    scan_blocks(
        str, [&](size_t k, auto read) __attribute__((always_inline)) {
            const Vec block = read(str + k);
            const auto converted = convert(block);
            if (converted.ends) [[unlikely]] {
                last = converted.block;
                flipped = converted.flipped;
                z = Block::zeros(block);
                p = str + k;
                return true;
            }
            Stores::store(str + k, converted.block);
            return false;
        });
    flip_case_end<Stores>(p, last, flipped, z);
}

// The first four blocks alone, where they lie clear of the end of str's
// page, for a kernel of wider blocks that goes on after them: null when the
// string ends in them, else where the wider kernel goes on (str itself
// where they do not lie clear).  Each block's address is made in a register
// before its test (the empty asm keeps GCC from folding it into the
// offsets), so that every exit goes straight to the stores of the last
// block: with the offsets as constants, the exits from the second to fourth
// blocks each went through a stub that added the offset and jumped, one
// taken jump more in every string that ends there.
template <typename Stores, typename Convert>
__attribute__((always_inline)) inline char *flip_case_lead(char *str, Convert convert) {
    if (!first_plain(str)) [[unlikely]]
        return str;
    char *at = str;
    Vec block = Block::loadu(str);
#pragma GCC unroll 4
    for (unsigned k = 0; k < 4 * kWidth; k += kWidth) {
        const auto converted = convert(block);
        if (converted.ends) {
            flip_case_end<Stores>(at, converted.block, converted.flipped, Block::zeros(block));
            return nullptr;
        }
        if (k + kWidth == 4 * kWidth) {
            Stores::store(str + k, converted.block);
            break;
        }
        block = Block::loadu(str + k + kWidth);
        Stores::store(str + k, converted.block);
        at = str + k + kWidth;
        __asm__ volatile("" : "+r"(at));
    }
    return str + 4 * kWidth;
}
