// The pieces of the character-set scans that the SSE4.2 and AVX2 variants
// share: the string's first blocks against the set by PCMPISTRM, which needs
// nothing prepared, and the scan of the rest by nibble tables, one source
// for both block widths.  A kernel source includes this file as it includes
// strings/nibble_set.h (after it), inside its target region and namespace;
// it also needs strings/charset.h and strings/pcmpistr.h.  No include
// guard, for that reason.

// Equal any, bit mask.  Positive polarity marks the members of a block;
// masked negative polarity the valid non-members.  Either way the bits of
// the terminator and of every byte after it are clear.
inline constexpr int kSetMembers = 0x00;
inline constexpr int kSetNonMembers = 0x30;

// How many 16-byte blocks of the string a set of 16 bytes or more is
// compared with before the tables are built: strings of up to 64 bytes
// and a little more need none, and from there the tables pay for
// themselves over the next few hundred bytes (as measured with a set of 17
// bytes and strings of 256: docs/bench/tuning.md).
inline constexpr int kComparedBlocks = 5;

// A set of 16 bytes or more as the comparing reads it: its first chunk
// and the next two in registers, read once per call; more counts the
// chunks after the first that hold set bytes (3 for three or more, whose
// fourth and later chunks are read again for each block).  A set of 32
// bytes ends with a chunk holding only its terminator, which is not
// compared: it would change no answer.  That of a set of 16 bytes is
// compared all the same, as the second chunk always is.
struct SetChunks {
    __m128i first, second, third;
    unsigned more;

    __attribute__((always_inline)) SetChunks(const char *set, __m128i first_chunk) : first(first_chunk) {
        second = narrow::load_block(set + 16);
        third = second;
        more = 1;
        if (narrow::Block::zeros(second) == 0) {
            third = narrow::load_block(set + 32);
            const uint32_t zeros = narrow::Block::zeros(third);
            more = zeros == 0 ? 3 : (zeros & 1) ? 1 : 2;
        }
    }
};

// The answer of one 16-byte block of the string against the whole set, 16
// set bytes per compare: the masks of the chunks combine by OR of members
// or AND of non-members.  A chunk holding only the set's terminator leaves
// the combination as it is, and the fourth or a later one is compared all
// the same.  ends: the block holds the terminator.
template <SetScan Use>
__attribute__((always_inline)) inline uint32_t block_bits(__m128i block, const char *set, const SetChunks &chunks,
                                                          bool &ends) {
    constexpr int kControl = Use == SetScan::complement ? kSetNonMembers : kSetMembers;
    const auto combine = [](uint32_t a, uint32_t b) __attribute__((always_inline)) {
        return Use == SetScan::complement ? a & b : a | b;
    };
    bool any, set_ends, bit0;
    uint32_t bits = mask_bits(str_mask<kControl>(chunks.first, block, any, ends, set_ends, bit0));
    bits = combine(bits, mask_bits(str_mask<kControl>(chunks.second, block, any, ends, set_ends, bit0)));
    if (chunks.more >= 2) {
        bits = combine(bits, mask_bits(str_mask<kControl>(chunks.third, block, any, ends, set_ends, bit0)));
        for (size_t c = 48; !set_ends; c += 16)
            bits = combine(
                bits, mask_bits(str_mask<kControl>(narrow::load_block(set + c), block, any, ends, set_ends, bit0)));
    }
    return bits;
}

// The string's first Blocks blocks of 16 bytes by block_bits, which need
// nothing prepared, so that a short string pays for no tables.  Returns
// true when they hold the answer, result; otherwise result is the count so
// far (count) or 16 * Blocks (spans).
template <SetScan Use, int Blocks>
__attribute__((always_inline)) inline bool compare_blocks(const char *str, const char *set, __m128i first,
                                                          size_t &result) {
    const SetChunks chunks(set, first);
    size_t count = 0;
#pragma GCC unroll 2
    for (int k = 0; k < 16 * Blocks; k += 16) {
        bool ends;
        const uint32_t bits = block_bits<Use>(narrow::load_block(str + k), set, chunks, ends);
        if constexpr (Use == SetScan::count) {
            count += unsigned(__builtin_popcount(bits));
            if (ends) {
                result = count;
                return true;
            }
        } else if (bits != 0xFFFF) {
            result = unsigned(k) + unsigned(__builtin_ctz(~bits));
            return true;
        }
    }
    result = Use == SetScan::count ? count : 16 * Blocks;
    return false;
}

// The 16-byte scan of p, and with a Limit one whose plain reads end at
// offset Limit: its steps then see a checked read at Limit (and at each
// page end), and only those steps look at the limit, so the blocks before
// it pay nothing for it.  Limit is a multiple of 16.
template <size_t Limit, typename Step>
__attribute__((always_inline)) inline void compare_scan(const char *p, Step step) {
    if constexpr (Limit == 0) {
        narrow::scan_blocks(p, step);
    } else {
        static_assert(Limit % 16 == 0 && Limit >= 4 * 16);
        narrow::scan_blocks_by(
            narrow::first_plain(p), 4 * 16,
            [p](size_t k) __attribute__((always_inline)) {
                const size_t page = narrow::plain_blocks(p + k), left = k < Limit ? (Limit - k) / 16 : 0;
                return page < left ? page : left;
            },
            step);
    }
}

// Whether a step of compare_scan<Limit> at k is at the limit (far := k):
// only a checked read can be.
template <size_t Limit, typename Read>
__attribute__((always_inline)) inline bool past_limit(size_t k, Read, size_t &far) {
    if constexpr (Limit != 0 && std::is_same_v<Read, narrow::CheckedRead>) {
        if (k >= Limit) {
            far = k;
            return true;
        }
    }
    return false;
}

// A set of up to 15 bytes, the common case, is whole in the first chunk:
// one compare per block, and the scan's exit test is on the compare's
// result (spans) or its end flag alone (count).  Whether the set is that
// short is the first compare's own answer, so nothing is looked at before
// the scan.
//
// long_set(first) scans with a longer set, whose first chunk is first.
// With a Limit, the scan stops comparing at the block Limit bytes after the
// first one and hands the rest of the string to beyond(p, so_far), with
// so_far the count so far or the length before p.
template <SetScan Use, size_t Limit, typename LongSet, typename Beyond>
__attribute__((always_inline)) inline size_t scan_set_by_compare(const char *str, const char *set, LongSet long_set,
                                                                 Beyond beyond) {
    constexpr int kControl = Use == SetScan::complement ? kSetNonMembers : kSetMembers;
    const __m128i first = narrow::load_block(set);
    bool any, str_ends, set_ends, bit0;
    const uint32_t bits0 = mask_bits(str_mask<kControl>(first, narrow::load_block(str), any, str_ends, set_ends, bit0));
    if (!set_ends) return long_set(first);
    // The first block's answer is already there; the scan goes on after it
    // only when that block holds no terminator.
    const char *const rest = str + 16;
    size_t result, far = ~size_t(0);
    if constexpr (Use == SetScan::count) {
        result = unsigned(__builtin_popcount(bits0));
        if (str_ends) return result;
        size_t total;
        compare_scan<Limit>(
            rest, [&](size_t k, auto read) __attribute__((always_inline)) {
                if (past_limit<Limit>(k, read, far)) return true;
                bool ends;
                const __m128i members = str_mask_ends<kControl>(first, read(rest + k), ends);
                if (ends) [[unlikely]] {
                    total = result + unsigned(__builtin_popcount(mask_bits(members)));
                    return true;
                }
                result += unsigned(__builtin_popcount(mask_bits(members)));
                return false;
            });
        if constexpr (Limit != 0) {
            if (far != ~size_t(0)) return beyond(rest + far, result);
        }
        return total;
    } else {
        if (bits0 != 0xFFFF) return unsigned(__builtin_ctz(~bits0));
        if constexpr (Use == SetScan::span) {
            // The span ends at the first byte that is no valid member: the
            // lowest bit of the negated answer, which the index form gives
            // at once, with CF as its exit test (a terminator sets a bit).
            constexpr int kNotMembers = 0x10;
            compare_scan<Limit>(
                rest, [&](size_t k, auto read) __attribute__((always_inline)) {
                    if (past_limit<Limit>(k, read, far)) return true;
                    bool stop;
                    const unsigned at = str_index_stop<kNotMembers>(first, read(rest + k), stop);
                    result = 16 + k + at;
                    return stop;
                });
            if constexpr (Limit != 0) {
                if (far != ~size_t(0)) return beyond(rest + far, 16 + far);
            }
            return result;
        }
        compare_scan<Limit>(
            rest, [&](size_t k, auto read) __attribute__((always_inline)) {
                if (past_limit<Limit>(k, read, far)) return true;
                bool any, str_ends, set_ends, bit0;
                const uint32_t bits =
                    mask_bits(str_mask<kControl>(first, read(rest + k), any, str_ends, set_ends, bit0));
                if (bits == 0xFFFF) [[likely]]
                    return false;
                result = 16 + k + unsigned(__builtin_ctz(~bits));
                return true;
            });
        if constexpr (Limit != 0) {
            if (far != ~size_t(0)) return beyond(rest + far, 16 + far);
        }
        return result;
    }
}

// The scan of str by blocks of this target's width against the tables t,
// reading only the tables R names; count is what the bytes before str
// gave.  Spans stop at the first block with a non-member (span) or a member
// (complement, whose tables hold the zero byte as one), the terminator's
// block at the latest; the count at the block with the terminator.
template <SetScan Use, Rows R>
__attribute__((always_inline)) inline size_t scan_rows(const char *str, const NibbleSet &t, size_t count) {
    if constexpr (Use == SetScan::count) {
        return count_to_terminator(
            str, count, [&](Vec block) __attribute__((always_inline)) { return t.template members<R>(block); });
    } else {
        // Four blocks are tested at once, their member bytes (or masks)
        // combined by AND (span) or OR (complement) into one mask; the steps look at the
        // blocks one by one only in the round that stops.
        size_t result;
        scan_blocks(
            str,
            [&](size_t k, auto read) __attribute__((always_inline)) {
                Vec b = read(str + k);
                // One read of the block: GCC would fold the read into each
                // of its uses, and a read across two cache lines costs twice.
                __asm__("" : "+v"(b));
                const Mask members = t.template members<R>(b);
                const Mask stop = Use == SetScan::span ? members ^ Block::kAll : members;
                if (stop == 0) return false;
                result = count + k + lowest(stop);
                return true;
            },
            [&](size_t k, auto read) __attribute__((always_inline)) {
                if constexpr (Block::kMaskRegisters) {
                    // Masks combine in mask registers as cheaply as vectors.
                    const auto bits = [&](size_t at) __attribute__((always_inline)) {
                        Vec b = read(str + at);
                        __asm__("" : "+v"(b));
                        return t.template members<R>(b);
                    };
                    if constexpr (Use == SetScan::span)
                        return (bits(k) & bits(k + kWidth) & bits(k + 2 * kWidth) & bits(k + 3 * kWidth)) !=
                               Block::kAll;
                    else
                        return (bits(k) | bits(k + kWidth) | bits(k + 2 * kWidth) | bits(k + 3 * kWidth)) != 0;
                } else {
                    const auto bytes = [&](size_t at) __attribute__((always_inline)) {
                        return t.template member_bytes<R>(read(str + at));
                    };
                    if constexpr (Use == SetScan::span) {
                        const Vec all = Block::bit_and(Block::bit_and(bytes(k), bytes(k + kWidth)),
                                                       Block::bit_and(bytes(k + 2 * kWidth), bytes(k + 3 * kWidth)));
                        return Block::bits(all) != Block::kAll;
                    } else {
                        const Vec any = Block::bit_or(Block::bit_or(bytes(k), bytes(k + kWidth)),
                                                      Block::bit_or(bytes(k + 2 * kWidth), bytes(k + 3 * kWidth)));
                        return Block::bits(any) != 0;
                    }
                }
            });
        return result;
    }
}

// Builds the tables of set and scans str with them; count as above, and
// for the spans the length of the part before str.
template <SetScan Use>
__attribute__((always_inline)) inline size_t scan_by_rows(const char *str, const char *set, size_t count) {
    const NibbleSet t(set, Use == SetScan::complement);
    switch (t.rows()) {
    case Rows::low: return scan_rows<Use, Rows::low>(str, t, count);
    case Rows::high: return scan_rows<Use, Rows::high>(str, t, count);
    default: return scan_rows<Use, Rows::both>(str, t, count);
    }
}

// A variant over wide blocks: the string's first Compared bytes (a set of
// up to 15 bytes) or 16 * kComparedBlocks (a longer one) by PCMPISTRM, and
// the rest by nibble tables with rest(p, set, so_far), the tier's
// scan_by_rows<Use> kept out of line: a string that the comparing settles
// then enters and leaves the variant without the frame the wide registers
// need.  A tier may scan the rest after a longer set by a routine of its
// own, long_rest.
template <SetScan Use, size_t Compared, typename Rest, typename LongRest>
__attribute__((always_inline)) inline size_t scan_set_then_rows(const char *str, const char *set, Rest rest,
                                                                LongRest long_rest) {
    const auto long_set = [=](__m128i first) __attribute__((always_inline)) {
        size_t result;
        if (compare_blocks<Use, kComparedBlocks>(str, set, first, result)) return result;
        return long_rest(str + 16 * kComparedBlocks, set, result);
    };
    const auto beyond = [=](const char *p, size_t so_far) __attribute__((always_inline)) {
        return rest(p, set, so_far);
    };
    return scan_set_by_compare<Use, Compared>(str, set, long_set, beyond);
}
template <SetScan Use, size_t Compared, typename Rest>
__attribute__((always_inline)) inline size_t scan_set_then_rows(const char *str, const char *set, Rest rest) {
    return scan_set_then_rows<Use, Compared>(str, set, rest, rest);
}
