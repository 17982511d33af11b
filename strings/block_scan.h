// The page-safe block read and the block scan, for a block type of any width.
// It is included inside a target region and inside a namespace of that
// target, after naming the block type Block there (strings/block_load.h),
// as a tier's begin header does (strings/avx2_begin.h):
//
//   KX_TARGET_BEGIN(KX_TARGET_AVX2)
//   namespace kx::avx2 {
//   using Block = Block32;
//   #include "strings/block_scan.h"
//   }
//
// so every function here is compiled for the kernel's target, and each
// target has a copy of its own.  No include guard, for that reason.
// Needs <stddef.h> and <stdint.h> (strings/block_load.h includes them).

using Vec = Block::Vec;
using Mask = Block::Mask;
inline constexpr unsigned kWidth = Block::width;

// The index of the lowest set bit of m, which is not 0, and the number of
// set bits, for a mask of either type.  32-bit code has no 64-bit scan or
// count (GCC would call libgcc for them, which the library does not link),
// so a 64-bit mask takes two there.
__attribute__((always_inline)) inline unsigned lowest(Mask m) {
    if constexpr (sizeof(Mask) == 8 && sizeof(void *) == 4)
        return uint32_t(m) != 0 ? unsigned(__builtin_ctz(uint32_t(m)))
                                : 32 + unsigned(__builtin_ctz(uint32_t(m >> 32)));
    else if constexpr (sizeof(Mask) == 8)
        return unsigned(__builtin_ctzll(m));
    else
        return unsigned(__builtin_ctz(m));
}
__attribute__((always_inline)) inline unsigned count_bits(Mask m) {
    if constexpr (sizeof(Mask) == 8 && sizeof(void *) == 4)
        return unsigned(__builtin_popcount(uint32_t(m))) + unsigned(__builtin_popcount(uint32_t(m >> 32)));
    else if constexpr (sizeof(Mask) == 8)
        return unsigned(__builtin_popcountll(m));
    else
        return unsigned(__builtin_popcount(m));
}
// The bits below the lowest set bit of z, which is not 0.  Through the bit
// index and a shift, so that valgrind sees these bits as set from the
// bytes up to the terminator alone (it takes a carry or borrow out of the
// bytes after it as uncertain).
__attribute__((always_inline)) inline Mask below_lowest(Mask z) { return (Mask(1) << lowest(z)) - 1; }

// The number of bits of m below the lowest set bit of z, which is not 0.
// With masks in mask registers (AVX-512) it is the count of m less the
// count of m from that bit up: a shift by a variable count has no mask
// register form, so GCC keeps the arithmetic in general registers instead
// of moving both masks into mask registers and the result out again.
__attribute__((always_inline)) inline unsigned count_below_lowest(Mask m, Mask z) {
    if constexpr (Block::kMaskRegisters)
        return count_bits(m) - count_bits(m >> lowest(z));
    else
        return count_bits(m & below_lowest(z));
}

// Returns the kWidth bytes at p, where p lies at or before its string's
// terminator.  When those bytes would run into the next 4 KiB page, the
// bytes up to the page end are looked at first, by a read that never
// leaves the page (an aligned read, or a masked one where the block type
// has it): if the terminator is among them, they are returned with zeros
// after them and the next page is never touched; otherwise the string
// itself goes on into the next page, so the plain read is safe.  Bytes
// after a terminator never change the result of an implicit-length
// comparison.  (B is Block, a parameter so that only the read the block
// type has is compiled.)
template <typename B = Block>
__attribute__((always_inline)) inline Vec load_block(const char *p) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if ((at & 4095) <= 4096 - kWidth) [[likely]]
        return B::loadu(p);
    if constexpr (requires { B::load_head(p, 0u); }) {
        const unsigned left = 4096 - unsigned(at & 4095);  // fewer than kWidth
        const Vec head = B::load_head(p, left);
        if ((B::zeros(head) & ((Mask(1) << left) - 1)) != 0) return head;
        return B::loadu(p);
    } else {
        const unsigned skip = at & (kWidth - 1);
        const Vec tail = B::load(reinterpret_cast<const char *>(at - skip));
        if ((B::zeros(tail) >> skip) == 0) return B::loadu(p);
        return B::shift_down(tail, skip);
    }
}

// How many reads, kWidth bytes apart from p on, stay clear of the end of p's
// page: load_block would make each of them as a plain read.  A scan makes
// these without the check and checks again only after them, once per page
// instead of once per block.  The reads at offsets at, at + kWidth, ... up
// to 4096 - kWidth in the page are (4096 - at) / kWidth; for two strings the
// one further into its page decides.
__attribute__((always_inline)) inline size_t plain_blocks(const char *p) {
    return (4096 - (reinterpret_cast<uintptr_t>(p) & 4095)) / kWidth;
}
// The further of two page offsets, without a branch: which string lies
// further into its page is a coin toss at random alignments, and as a
// branch (GCC's choice for x > y ? x : y here) it cost a misprediction in
// every other call on entering the loop.
__attribute__((always_inline)) inline uintptr_t further(uintptr_t x, uintptr_t y) {
    return x ^ ((x ^ y) & (uintptr_t(0) - uintptr_t(x < y)));
}
__attribute__((always_inline)) inline size_t plain_blocks(const char *a, const char *b) {
    const uintptr_t x = reinterpret_cast<uintptr_t>(a) & 4095, y = reinterpret_cast<uintptr_t>(b) & 4095;
    return (4096 - further(x, y)) / kWidth;
}

// The two reads a scan hands its step.
struct PlainRead {
    __attribute__((always_inline)) Vec operator()(const char *p) const { return Block::loadu(p); }
};
// The reads of the first four blocks, before the loop: plain reads, which
// tell a step that no group test came before it (a step in the loop may
// use what the group test of its round computed).
struct LeadRead : PlainRead {
    static constexpr bool lead = true;
};
// The read of a scan's very first block, which tells a step besides that a
// stop here is the likely case (a short string) and that in every later
// block going on is.
struct FirstRead : LeadRead {
    static constexpr bool first = true;
};
struct CheckedRead {
    __attribute__((always_inline)) Vec operator()(const char *p) const { return load_block(p); }
};

// The scan of one string or of two at one running offset k: step(k, read)
// for k = 0, kWidth, 2 kWidth, ... until it returns true.  step reads its
// blocks with read(p), which is a plain load wherever plain_blocks allows
// and load_block elsewhere; four steps per round outside the blocks near a
// page end, so the loop's own bookkeeping is paid once per four blocks.
// step sees no difference between the two kinds of read but the cost.
//
// The first four blocks cost one test together: when they lie clear of the
// page end (first_plain) they are plain reads, one step after the other,
// and nothing of the loop is set up before them, so a string that ends in
// them pays for no more.  The loop then starts at offset next (4 kWidth, or
// less where the scan reads some bytes twice; see the two-string scan).
//
// A kernel may also give group(k, read), true when one of the four steps
// from k on would return true (or might: the steps then run and decide).
// The rounds then test the four blocks at once, with one branch, and run
// the steps only in the round that stops.
struct NoGroup {
    static constexpr bool none = true;
};

template <typename Plain, typename Step, typename Group = NoGroup>
__attribute__((always_inline)) inline void scan_blocks_by(bool first_plain, size_t next, Plain plain, Step step,
                                                          Group group = {}) {
    size_t k = 0;
    if (first_plain) [[likely]] {
        if (step(0, FirstRead{})) return;
        if (step(kWidth, LeadRead{})) [[unlikely]]
            return;
        if (step(2 * kWidth, LeadRead{})) [[unlikely]]
            return;
        if (step(3 * kWidth, LeadRead{})) [[unlikely]]
            return;
        k = next;
    }
    for (;;) {
        const size_t plain_end = k + kWidth * plain(k);
        for (; k + 4 * kWidth <= plain_end; k += 4 * kWidth) {
            if constexpr (!requires { Group::none; }) {
                if (!group(k, PlainRead{})) [[likely]]
                    continue;
            }
            if (step(k, PlainRead{})) [[unlikely]]
                return;
            if (step(k + kWidth, PlainRead{})) [[unlikely]]
                return;
            if (step(k + 2 * kWidth, PlainRead{})) [[unlikely]]
                return;
            if (step(k + 3 * kWidth, PlainRead{})) [[unlikely]]
                return;
        }
        for (; k < plain_end; k += kWidth)
            if (step(k, PlainRead{})) [[unlikely]]
                return;
        if (step(k, CheckedRead{})) return;
        k += kWidth;
    }
}

// The first four reads from p (from a and b) stay in the page.
__attribute__((always_inline)) inline bool first_plain(const char *p) {
    return (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 4 * kWidth;
}
__attribute__((always_inline)) inline bool first_plain(const char *a, const char *b) {
    const uintptr_t x = reinterpret_cast<uintptr_t>(a) & 4095, y = reinterpret_cast<uintptr_t>(b) & 4095;
    return (x > y ? x : y) <= 4096 - 4 * kWidth;
}

// The names in parentheses take this copy's functions even when step comes
// from the namespace of another copy (a kernel of 32-byte blocks that also
// scans by 16), where argument-dependent lookup would find that one's too.
template <typename Step, typename Group = NoGroup>
__attribute__((always_inline)) inline void scan_blocks(const char *a, Step step, Group group = {}) {
    (scan_blocks_by)(
        first_plain(a), 4 * kWidth, [a](size_t k) __attribute__((always_inline)) { return plain_blocks(a + k); }, step,
        group);
}

// The two-string scan of 32-byte and wider blocks goes on after its first
// four blocks where a's blocks are aligned, so that in the loop only b's
// reads may straddle two cache lines (half of all unaligned 32-byte reads
// do, every unaligned 64-byte one): up to kWidth - 1 bytes of each string
// are looked at twice, which a comparison, the one use of this scan,
// answers the same way both times.  Of unaligned 16-byte reads only a
// quarter straddle; aligning those measured slower.
// With Lead false the scan starts at its loop, for a caller that read the
// first blocks itself and passes a's first aligned block after them.
template <bool Lead = true, typename Step, typename Group = NoGroup>
__attribute__((always_inline)) inline void scan_blocks(const char *a, const char *b, Step step, Group group = {}) {
    bool first = false;
    if constexpr (Lead) first = first_plain(a, b);
    (scan_blocks_by)(
        first, 4 * kWidth - (kWidth >= 32 ? reinterpret_cast<uintptr_t>(a) & (kWidth - 1) : 0),
        [ a, b ](size_t k) __attribute__((always_inline)) { return plain_blocks(a + k, b + k); }, step, group);
}

// The counting scan: count plus the number of bits of select(block, ends)
// over the blocks of str up to the one holding its terminator.  select
// returns one bit per byte to count, none at or after a terminator, and sets
// ends in the terminator's block; the loop's exit test is ends alone, taken
// before the count.  The count is the region's POPCNT, so the target of a
// kernel that counts names it.
template <typename Select>
__attribute__((always_inline)) inline size_t count_blocks(const char *str, size_t count, Select select) {
    size_t total;
    scan_blocks(
        str, [&](size_t k, auto read) __attribute__((always_inline)) {
            bool ends;
            const Mask bits = select(read(str + k), ends);
            if (ends) [[unlikely]] {
                total = count + count_bits(bits);
                return true;
            }
            count += count_bits(bits);
            return false;
        });
    return total;
}

// The counting scan by the block type's own zero test: count plus the bits
// of bits(block), one per byte to count, below the terminator, over the
// blocks of str up to the one holding it.  With mask registers each round
// tests its four blocks for a terminator at once, by the minimum of the
// four, and counts them all when none holds one: one test and branch per
// round instead of per block.
template <typename Bits>
__attribute__((always_inline)) inline size_t count_to_terminator(const char *str, size_t count, Bits bits) {
    size_t total;
    const auto step = [&](size_t k, auto read) __attribute__((always_inline)) {
        const Vec b = read(str + k);
        const Mask z = Block::zeros(b);
        if (z != 0) [[unlikely]] {
            total = count + count_below_lowest(bits(b), z);
            return true;
        }
        count += count_bits(bits(b));
        return false;
    };
    if constexpr (Block::kMaskRegisters) {
        scan_blocks(
            str, step, [&](size_t k, auto read) __attribute__((always_inline)) {
                Vec b0 = read(str + k), b1 = read(str + k + kWidth), b2 = read(str + k + 2 * kWidth),
                    b3 = read(str + k + 3 * kWidth);
                // One read of each block: GCC would fold the reads into both uses.
                __asm__("" : "+v"(b0), "+v"(b1), "+v"(b2), "+v"(b3));
                if (Block::zeros(Block::min(Block::min(b0, b1), Block::min(b2, b3))) != 0) [[unlikely]]
                    return true;
                count += count_bits(bits(b0)) + count_bits(bits(b1)) + count_bits(bits(b2)) + count_bits(bits(b3));
                return false;
            });
    } else {
        scan_blocks(str, step);
    }
    return total;
}
