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

// letters(block, ends): 0xFF at each byte whose case bit is flipped, ends
// set when the block holds a zero byte.  Bytes at and after the terminator
// may be marked: they are never stored.  Stores: store(p, v), a whole
// block, and store_last(p, v, m).
template <typename Stores, typename Letters>
__attribute__((always_inline)) inline void flip_case_blocks(char *str, Vec case_bit, Letters letters) {
    Vec cur, marked;
    decltype(Block::zeros(cur)) z;
    char *p;
    scan_blocks(
        str, [&](size_t k, auto read) __attribute__((always_inline)) {
            const Vec block = read(str + k);
            bool ends;
            marked = letters(block, ends);
            cur = Block::bit_xor(block, Block::bit_and(marked, case_bit));
            if (ends) [[unlikely]] {
                z = Block::zeros(block);
                p = str + k;
                return true;
            }
            Stores::store(str + k, cur);
            return false;
        });
    const auto m = Block::bits(marked) & ((z & (0 - z)) - 1);
    if (m != 0) Stores::store_last(p, cur, m);
}
