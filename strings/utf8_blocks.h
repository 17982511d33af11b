// strcount_UTF8 over blocks of any width, for a kernel source to include
// inside its target region and namespace after strings/block_scan.h.  No
// include guard, for that reason.

// One bit per byte of b that starts a character: every byte but 0x80 to
// 0xBF, which as signed bytes are -128 to -65.  The terminator is one too;
// only the bits below it count.
__attribute__((always_inline)) inline Mask starts(Vec b) { return Block::less_bits(Block::splat(-65), b); }

// Two compares and a population count per block; no decoding.  Only the
// terminator's block masks its bits, so the loop's exit test is on the
// zero bytes alone (strings/block_scan.h, count_to_terminator).  The first block is read before the scan's set-up, so a
// string shorter than a block costs one read and two compares.
__attribute__((always_inline)) inline size_t count_utf8(const char *str) {
    const Vec first = load_block(str);
    const Mask z0 = Block::zeros(first);
    if (z0 != 0) return count_bits(starts(first) & below_lowest(z0));
    return count_to_terminator(str + kWidth, count_bits(starts(first)), starts);
}
