// Kx_strcmp and Kx_stricmp over blocks of any width, for a kernel source to
// include inside its target region and namespace after strings/block_scan.h
// (so Block and the scan are the target's own).  No include guard, for
// that reason.

// The case bit at each upper-case ASCII letter: x + (0x80 - 'A') puts 'A' to
// 'Z' at the 26 lowest signed byte values, below every other byte.
__attribute__((always_inline)) inline Vec fold_block(Vec x) {
    const Vec upper = Block::less(Block::add(x, Block::splat(char(0x80 - 'A'))), Block::splat(char(-128 + 26)));
    return Block::bit_or(x, Block::bit_and(upper, Block::splat(0x20)));
}

__attribute__((always_inline)) inline int32_t fold_byte(uint8_t c) {
    return uint8_t(c - 'A') <= 'Z' - 'A' ? c | 0x20 : c;
}

// The result at index i, where the (folded) bytes first differ or both
// strings end.
template <bool Fold>
__attribute__((always_inline)) inline int32_t result_at(const char *a, const char *b, size_t i) {
    const uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
    if constexpr (Fold) return fold_byte(x) - fold_byte(y);
    return int32_t(x) - int32_t(y);
}

// kWidth byte pairs per step, one running index for both strings.  The
// minimum of a's byte and the equality mask (0xFF where the bytes agree) is
// zero exactly where the bytes differ or where both strings end; a
// terminator in a alone is a difference, so b needs no test of its own.
// With Fold both blocks are folded to lower case first, which makes no zero
// byte and removes none.  The first such position gives the result, 0 when
// both ended there.  Rounds of four blocks test the minimum of their four
// answers, one branch per round.  Each step that stops reads the result
// itself, at an offset from its own block: a short string returns from its
// block without a jump to shared code.
template <bool Fold>
__attribute__((always_inline)) inline int32_t compare_blocks(const char *a, const char *b) {
    const auto stops = [ a, b ](size_t k, auto read) __attribute__((always_inline)) {
        Vec x = read(a + k), y = read(b + k);
        if constexpr (Fold) x = fold_block(x), y = fold_block(y);
        // One read (and fold) of a's block: GCC would fold the read into
        // both of its uses, and a read across two cache lines costs twice.
        __asm__("" : "+x"(x));
        return Block::min(x, Block::equal(x, y));
    };
    const Vec zero = Block::splat(0);
    int32_t result;
    scan_blocks(
        a, b,
        [&](size_t k, auto read) __attribute__((always_inline)) {
            const uint32_t m = Block::bits(Block::equal(stops(k, read), zero));
            // Going on is laid out as the straight path in every block but
            // the first: a taken jump per block cost a cycle each at 64 B.
            if constexpr (requires { decltype(read)::first; }) {
                if (m == 0) return false;
            } else if (m == 0) [[likely]] {
                return false;
            }
            result = result_at<Fold>(a + k, b + k, unsigned(__builtin_ctz(m)));
            return true;
        },
        [&](size_t k, auto read) __attribute__((always_inline)) {
            const Vec m = Block::min(Block::min(stops(k, read), stops(k + kWidth, read)),
                                     Block::min(stops(k + 2 * kWidth, read), stops(k + 3 * kWidth, read)));
            return Block::bits(Block::equal(m, zero)) != 0;
        });
    return result;
}
