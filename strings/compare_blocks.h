// Kx_strcmp and Kx_stricmp over blocks of any width, for a kernel source to
// include inside its target region and namespace after strings/block_scan.h
// (so Block and the scan are the target's own).  No include guard, for
// that reason.

// Each byte folded to lower case ('A' to 'Z' only), by table: at a stop two
// loads, where the test and the choice took six instructions a byte
// (docs/bench/tuning.md has this file's measurements).
struct LowerTable {
    uint8_t at[256];
};
constexpr LowerTable lower_table() {
    LowerTable t{};
    for (unsigned c = 0; c < 256; ++c) t.at[c] = uint8_t(c - 'A' <= 'Z' - 'A' ? c | 0x20 : c);
    return t;
}
alignas(64) inline constexpr LowerTable kLower = lower_table();

// The result at index i, where the (folded) bytes first differ or both
// strings end.
template <bool Fold>
__attribute__((always_inline)) inline int32_t result_at(const char *a, const char *b, size_t i) {
    const uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
    if constexpr (Fold) return kLower.at[x] - kLower.at[y];
    return int32_t(x) - int32_t(y);
}

// The case-insensitive comparison, kWidth byte pairs per step, without
// folding either block.  Two bytes are the same once folded where they are
// equal, or where they differ in the case bit (0x20) alone and a's byte is
// a letter of either case, that is x | 0x20 is a lower-case letter; folding
// changes no other bit, so any other difference stays one.  So a block
// goes on where the bits of differ = (x ^ y) | (x == 0) lie within
// case_bit, 0x20 at each letter of x and 0 elsewhere: a terminator in a
// sets bits outside it, and one in b alone is a difference.  The letter
// test adds 0x80 - 'a' to x | 0x20, which puts 'a' to 'z' at the 26 lowest
// signed byte values, below every other byte.  Seven operations and a
// PTEST's carry per block, where folding both blocks and comparing them
// took ten, a compare with zero and a PMOVMSKB (and GCC read each block
// twice, once for each use in its fold); with SSE2 alone the carry is a
// PMOVMSKB.  The first stop is the lowest byte of differ with a bit outside
// case_bit.
//
// The first four blocks each test the carry, laid out as in compare_blocks
// below.  In the loop a block's answer is the byte vector differ &
// ~case_bit, nonzero exactly at its stops: the rounds of four test the OR
// of their four, and a step after a round that stops tests its own, which
// GCC keeps from the round.  Testing the carry there too made GCC keep two
// vectors a block and spill them; testing that vector in the first four as
// well made short strings slower.
//
// The three constants are loads from a table whose address GCC cannot see:
// GCC 12 builds each splat from a general register (two or three
// instructions), and a load from a table it can see it turns back into
// that, and the loads measured faster.
// A block pair's two vectors, kept as values: passed by reference, a pair
// takes use-after-scope marks in the AddressSanitizer trees, on which GCC
// 12's sanopt pass crashes.
struct FoldedPair {
    Vec case_bit, differ;
};

// The folded comparison's three constants, each a row of kWidth equal
// bytes: the case bit, 0x80 - 'a', and -128 + 26, the bound below which
// the letters then lie.
struct FoldConstants {
    char row[3][kWidth];
};
constexpr FoldConstants fold_constants() {
    FoldConstants c{};
    for (unsigned i = 0; i < kWidth; ++i) {
        c.row[0][i] = 0x20;
        c.row[1][i] = char(0x80 - 'a');
        c.row[2][i] = char(-128 + 26);
    }
    return c;
}

template <bool Lead = true>
__attribute__((always_inline)) inline int32_t compare_folded(const char *a, const char *b) {
    alignas(64) static constexpr FoldConstants kConstants = fold_constants();
    const char *constants = kConstants.row[0];
    __asm__("" : "+r"(constants));
    const Vec case_bit = Block::load(constants), to_low = Block::load(constants + kWidth),
              below = Block::load(constants + 2 * kWidth), zero = Block::splat(0);
    const auto pair = [&](size_t k, auto read) __attribute__((always_inline)) {
        Vec x = read(a + k);
        const Vec y = read(b + k);
        // One read of a's block: GCC would fold the read into each of its
        // uses, and a read across two cache lines costs twice.
        __asm__("" : "+x"(x));
        const Vec letter = Block::less(Block::add(Block::bit_or(x, case_bit), to_low), below);
        return FoldedPair{Block::bit_and(letter, case_bit), Block::bit_or(Block::bit_xor(x, y), Block::equal(x, zero))};
    };
    int32_t result;
    scan_blocks<Lead>(
        a, b,
        [&](size_t k, auto read) __attribute__((always_inline)) {
            const FoldedPair p = pair(k, read);
            if constexpr (requires { decltype(read)::first; }) {
                if (Block::within(p.case_bit, p.differ)) return false;
            } else if constexpr (requires { decltype(read)::lead; }) {
                if (Block::within(p.case_bit, p.differ)) [[likely]]
                    return false;
            } else if (Block::none(Block::and_not(p.case_bit, p.differ))) [[likely]] {
                return false;
            }
            const Mask m = ~Block::bits(Block::equal(Block::and_not(p.case_bit, p.differ), zero));
            result = result_at<true>(a + k, b + k, lowest(m));
            return true;
        },
        [&](size_t k, auto read) __attribute__((always_inline)) {
            const FoldedPair p0 = pair(k, read), p1 = pair(k + kWidth, read), p2 = pair(k + 2 * kWidth, read),
                             p3 = pair(k + 3 * kWidth, read);
            const Vec m = Block::bit_or(
                Block::bit_or(Block::and_not(p0.case_bit, p0.differ), Block::and_not(p1.case_bit, p1.differ)),
                Block::bit_or(Block::and_not(p2.case_bit, p2.differ), Block::and_not(p3.case_bit, p3.differ)));
            return !Block::none(m);
        });
    return result;
}

// kWidth byte pairs per step, one running index for both strings.  The
// minimum of a's byte and the equality mask (0xFF where the bytes agree) is
// zero exactly where the bytes differ or where both strings end; a
// terminator in a alone is a difference, so b needs no test of its own.
// The first such position gives the result, 0 when both ended there.
// Rounds of four blocks test the minimum of their four answers, one branch
// per round.  Each step that stops reads the result itself, at an offset
// from its own block: a short string returns from its block without a jump
// to shared code.
template <bool Lead = true>
__attribute__((always_inline)) inline int32_t compare_blocks(const char *a, const char *b) {
    const auto stops = [ a, b ](size_t k, auto read) __attribute__((always_inline)) {
        Vec x = read(a + k), y = read(b + k);
        // One read of a's block: GCC would fold the read into both of its
        // uses, and a read across two cache lines costs twice.
        __asm__("" : "+x"(x));
        return Block::min(x, Block::equal(x, y));
    };
    const Vec zero = Block::splat(0);
    int32_t result;
    scan_blocks<Lead>(
        a, b,
        [&](size_t k, auto read) __attribute__((always_inline)) {
            const Mask m = Block::bits(Block::equal(stops(k, read), zero));
            // Going on is laid out as the straight path in every block but
            // the first: a taken jump per block cost a cycle each at 64 B.
            if constexpr (requires { decltype(read)::first; }) {
                if (m == 0) return false;
            } else if (m == 0) [[likely]] {
                return false;
            }
            result = result_at<false>(a + k, b + k, lowest(m));
            return true;
        },
        [&](size_t k, auto read) __attribute__((always_inline)) {
            const Vec m = Block::min(Block::min(stops(k, read), stops(k + kWidth, read)),
                                     Block::min(stops(k + 2 * kWidth, read), stops(k + 3 * kWidth, read)));
            return Block::bits(Block::equal(m, zero)) != 0;
        });
    return result;
}
