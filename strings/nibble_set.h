// Set membership of a whole block at once by two nibble tables: any set of
// the 255 non-zero bytes, in two or three byte shuffles per block, whatever
// the set's length.
//
// A byte b splits into its low nibble l = b & 15 and its high nibble
// h = b >> 4.  Row l of a table is one byte whose bit h & 7 says whether
// (h << 4) | l is a member; the rows of the bytes below 0x80 (h = 0..7) and
// of those from 0x80 up (h = 8..15) are two tables of 16 rows, the low and
// the high table.  PSHUFB looks a row up by the low nibble of each index
// byte and gives 0 where the index byte has bit 7 set, so the lookup by b
// itself finds the low table's row for b < 0x80 and nothing for the others,
// and the lookup by b ^ 0x80 the reverse: the two lookups never both give a
// row, and their OR is b's row.  A third shuffle, of a constant table,
// gives 1 << (h & 7), the bit of b's column; b is a member when its row has
// that bit.  A set without bytes from 0x80 up needs the low table alone
// (two shuffles), and one without bytes below 0x80 the high table alone.
//
// A kernel source includes this file inside its target region and its
// target's namespace, after strings/block_scan.h for its block type and a
// namespace narrow holding the 16-byte read (narrow::load_block), with
// which the set is read.  No include guard, for that reason.

// Which tables a classification reads: the low one alone, the high one
// alone, or both.
enum class Rows { low, high, both };

namespace nibble {

// 1 << (h & 7) for h = 0..15.
__attribute__((always_inline)) inline __m128i columns() {
    return _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
}

// Folds the bytes of set, up to its terminator, into rows: low and high
// receive the low and the high table, in each 16-byte lane.  Each 16-byte
// chunk of the set (read as the scans read blocks, so never into a page the
// set does not reach) is folded one byte at a time, four at a time, with no
// branch per byte: byte j broadcast and compared with each row's index
// (b & 0x8F: the low nibble, and bit 7 for the high table) finds the row it
// belongs to, which takes its column bit.  Bytes from the chunk's
// terminator on get an index no row has.  In a 32-byte register the lower
// lane's indexes are the low table's and the upper lane's the high table's,
// so one compare serves both.
// A template, so that only the branch of its own width is compiled.
template <typename V>
__attribute__((always_inline)) inline void fold_set(const char *set, V &low, V &high) {
    const __m128i iota = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i flip = _mm_set1_epi8(-128);
    V rows_low = Block::lanes(_mm_setzero_si128()), rows_high = rows_low;
    for (;; set += 16) {
        const __m128i chunk = narrow::load_block(set);
        const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_setzero_si128())));
        const unsigned n = unsigned(__builtin_ctz(zeros | 0x10000));
        const __m128i past = _mm_cmpgt_epi8(iota, _mm_set1_epi8(char(n - 1)));
        const V key = Block::lanes(
            _mm_or_si128(_mm_and_si128(chunk, _mm_set1_epi8(char(0x8F))), _mm_and_si128(past, _mm_set1_epi8(0x40))));
        const V bits =
            Block::lanes(_mm_shuffle_epi8(columns(), _mm_and_si128(_mm_srli_epi16(chunk, 4), _mm_set1_epi8(15))));
        V j = Block::lanes(_mm_setzero_si128());
        for (unsigned i = 0; i < n; i += 4) {
#pragma GCC unroll 4
            for (int u = 0; u < 4; ++u) {
                const V k = Block::shuffle(key, j), b = Block::shuffle(bits, j);
                if constexpr (sizeof(V) == 16) {
                    rows_low = Block::bit_or(rows_low, Block::bit_and(Block::equal(k, iota), b));
                    rows_high = Block::bit_or(rows_high, Block::bit_and(Block::equal(k, _mm_xor_si128(iota, flip)), b));
                } else {
                    const V both_iotas =
                        _mm256_inserti128_si256(_mm256_castsi128_si256(iota), _mm_xor_si128(iota, flip), 1);
                    rows_low = Block::bit_or(rows_low, Block::bit_and(Block::equal(k, both_iotas), b));
                }
                j = Block::add(j, Block::splat(1));
            }
        }
        if (zeros != 0) break;
    }
    if constexpr (sizeof(V) == 16) {
        low = rows_low;
        high = rows_high;
    } else {
        low = _mm256_permute2x128_si256(rows_low, rows_low, 0x00);
        high = _mm256_permute2x128_si256(rows_low, rows_low, 0x11);
    }
}

}  // namespace nibble

// The tables of one set for blocks of this target's width, built once per
// call in registers.
struct NibbleSet {
    Vec low, high, column, flip;

    // with_zero: the zero byte reads as a member too, so that the complement
    // span stops at a member or the terminator in one test.
    __attribute__((always_inline)) NibbleSet(const char *set, bool with_zero)
        : column(Block::lanes(nibble::columns())), flip(Block::splat(-128)) {
        nibble::fold_set(set, low, high);
        if (with_zero) low = Block::bit_or(low, Block::lanes(_mm_cvtsi32_si128(1)));
    }

    __attribute__((always_inline)) Rows rows() const {
        if (Block::none(high)) return Rows::low;
        return Block::none(low) ? Rows::high : Rows::both;
    }

    // 0xFF at each member byte of b, 0 elsewhere.
    template <Rows R>
    __attribute__((always_inline)) Vec member_bytes(Vec b) const {
        const Vec col = Block::shuffle(column, Block::high_nibbles(b));
        Vec row;
        if constexpr (R == Rows::low)
            row = Block::shuffle(low, b);
        else if constexpr (R == Rows::high)
            row = Block::shuffle(high, Block::bit_xor(b, flip));
        else
            row = Block::bit_or(Block::shuffle(low, b), Block::shuffle(high, Block::bit_xor(b, flip)));
        return Block::equal(Block::bit_and(row, col), col);
    }

    // One bit per member byte of b, in its position.
    template <Rows R>
    __attribute__((always_inline)) uint32_t members(Vec b) const {
        return Block::bits(member_bytes<R>(b));
    }

    // The bits of a block's members when all are.
    static constexpr uint32_t kAll = kWidth == 32 ? 0xFFFFFFFFu : (1u << kWidth) - 1;
};
