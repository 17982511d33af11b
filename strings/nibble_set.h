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

// The rows of one byte, to be read 16 bytes at a time: block c (0..7) of
// 32 bytes holds 1 << c at its byte 16 and zeros elsewhere, so the 16
// bytes at 16 + 32 c - l are the rows of the bytes of column c (h & 7) and
// low nibble l: their bit in row l, zeros in the others.  The offset
// 32 c - l is taken modulo 256, so that it fits a byte: for c = 0 and l > 0
// the read starts at 16 + 256 - l, in a copy of block 0 at the end.
// Offset 0 is the zero byte's; offset 1, no byte's, reads zeros.  No read
// crosses a 64-byte line.
#define KX_NIBBLE_ZEROS8 0, 0, 0, 0, 0, 0, 0, 0
#define KX_NIBBLE_BLOCK(bit) KX_NIBBLE_ZEROS8, KX_NIBBLE_ZEROS8, bit, KX_NIBBLE_ZEROS8, 0, 0, 0, 0, 0, 0, 0
alignas(64) inline constexpr uint8_t kRowsOfByte[256 + 32] = {
    KX_NIBBLE_BLOCK(1),  KX_NIBBLE_BLOCK(2),  KX_NIBBLE_BLOCK(4),   KX_NIBBLE_BLOCK(8), KX_NIBBLE_BLOCK(16),
    KX_NIBBLE_BLOCK(32), KX_NIBBLE_BLOCK(64), KX_NIBBLE_BLOCK(128), KX_NIBBLE_BLOCK(1)};
#undef KX_NIBBLE_BLOCK
#undef KX_NIBBLE_ZEROS8
inline constexpr unsigned kNoRows = 1;

__attribute__((always_inline)) inline __m128i rows_at(unsigned offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(kRowsOfByte + 16 + offset));
}

// ORs into acc the rows at each of the first Count byte offsets in o, two
// accumulators deep.
template <int Count>
__attribute__((always_inline)) inline void or_rows(__m128i o, __m128i (&acc)[2]) {
#if defined(__x86_64__)
    const uint64_t w[2] = {uint64_t(_mm_cvtsi128_si64(o)), uint64_t(_mm_extract_epi64(o, 1))};
    constexpr int kPer = 8;
#else
    const uint32_t w[4] = {uint32_t(_mm_cvtsi128_si32(o)), uint32_t(_mm_extract_epi32(o, 1)),
                           uint32_t(_mm_extract_epi32(o, 2)), uint32_t(_mm_extract_epi32(o, 3))};
    constexpr int kPer = 4;
#endif
#pragma GCC unroll 16
    for (int i = 0; i < Count; ++i)
        acc[i & 1] = _mm_or_si128(acc[i & 1], rows_at(unsigned(w[i / kPer] >> (8 * (i % kPer))) & 255));
}

// Builds the tables of set, up to its terminator: low and high receive the
// low and the high table, in each 16-byte lane.  Each 16-byte chunk of the
// set (read as the scans read blocks, so never into a page the set does not
// reach) gives each byte's offset in kRowsOfByte at once, 32 c - l, and
// the rows read there are ORed together: two vector operations per set
// byte, one of them a read, where comparing each byte with every row took
// six.  The bytes from the chunk's terminator on get offset 0, the rows of
// the zero byte, which is cleared at the end.  A chunk with bytes from 0x80
// up reads twice per byte, for each table the byte's rows or zeros.
template <typename V>
__attribute__((always_inline)) inline void fold_set(const char *set, V &low, V &high) {
    const __m128i zero = _mm_setzero_si128();
    __m128i rows_low[2] = {zero, zero}, rows_high[2] = {zero, zero};
    for (;; set += 16) {
        const __m128i chunk = narrow::load_block(set);
        // The bytes from the terminator on: in each half, -(z & -z) sets
        // every bit from the half's first zero byte up; the upper half also
        // when the lower one has a zero byte.
        const __m128i z = _mm_cmpeq_epi8(chunk, zero);
        const __m128i from_zero = _mm_sub_epi64(zero, _mm_and_si128(z, _mm_sub_epi64(zero, z)));
        const __m128i lower_clear = _mm_cmpeq_epi64(_mm_slli_si128(z, 8), zero);
        const __m128i past = _mm_or_si128(from_zero, _mm_xor_si128(lower_clear, _mm_set1_epi8(-1)));
        const __m128i offset = _mm_sub_epi8(_mm_and_si128(_mm_add_epi8(chunk, chunk), _mm_set1_epi8(char(0xE0))),
                                            _mm_and_si128(chunk, _mm_set1_epi8(15)));
        const unsigned zeros = unsigned(_mm_movemask_epi8(z));
        const unsigned n = unsigned(__builtin_ctz(zeros | 0x10000));
        if (n == 0) break;
        const __m128i high_bytes = _mm_andnot_si128(past, _mm_cmpgt_epi8(zero, chunk));
        if (_mm_testz_si128(high_bytes, high_bytes)) [[likely]] {
            // The offsets up to the chunk's terminator, four at a time.
            const __m128i own = _mm_andnot_si128(past, offset);
            if (n > 12)
                or_rows<16>(own, rows_low);
            else if (n > 8)
                or_rows<12>(own, rows_low);
            else if (n > 4)
                or_rows<8>(own, rows_low);
            else
                or_rows<4>(own, rows_low);
        } else {
            const __m128i none = _mm_set1_epi8(char(kNoRows));
            or_rows<16>(_mm_blendv_epi8(_mm_andnot_si128(past, offset), none, high_bytes), rows_low);
            or_rows<16>(_mm_blendv_epi8(none, offset, high_bytes), rows_high);
        }
        if (zeros != 0) break;
    }
    const __m128i l = _mm_andnot_si128(_mm_cvtsi32_si128(1), _mm_or_si128(rows_low[0], rows_low[1]));
    low = Block::lanes(l);
    high = Block::lanes(_mm_or_si128(rows_high[0], rows_high[1]));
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

    // b's row and column: b is a member where the row holds the column's
    // one bit.
    template <Rows R>
    __attribute__((always_inline)) void row_column(Vec b, Vec &row, Vec &col) const {
        col = Block::shuffle(column, Block::high_nibbles(b));
        if constexpr (R == Rows::low)
            row = Block::shuffle(low, b);
        else if constexpr (R == Rows::high)
            row = Block::shuffle(high, Block::bit_xor(b, flip));
        else
            row = Block::bit_or(Block::shuffle(low, b), Block::shuffle(high, Block::bit_xor(b, flip)));
    }

    // 0xFF at each member byte of b, 0 elsewhere.
    template <Rows R>
    __attribute__((always_inline)) Vec member_bytes(Vec b) const {
        Vec row, col;
        row_column<R>(b, row, col);
        return Block::equal(Block::bit_and(row, col), col);
    }

    // One bit per member byte of b, in its position.
    template <Rows R>
    __attribute__((always_inline)) Mask members(Vec b) const {
        Vec row, col;
        row_column<R>(b, row, col);
        return Block::has_bit(row, col);
    }
};
