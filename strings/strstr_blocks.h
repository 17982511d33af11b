// The parts of Kx_strstr's block kernels that are the same at every width,
// for a kernel source to include inside its target region and namespace
// after strings/block_scan.h (as strings/utf8_blocks.h is).  Needs
// strings/two_way.h.  No include guard, for that reason.

// Whether the needle occurs at h, a block per step from the chunk at k on,
// chunk being the needle's chunk there.  A step ends the comparison at its
// first position where the bytes differ or the needle has ended: at the
// needle's end a match.  The next chunks are read only after a whole chunk
// of needle bytes, none of them zero, met as many equal haystack bytes, so
// neither read starts past its terminator.  A failure tells in deeper how
// far past the first chunk it was found.
__attribute__((always_inline)) inline bool occurs_from(const char *h, const char *needle, Vec chunk, size_t k,
                                                       size_t &deeper) {
    for (;; k += kWidth) {
        const Mask ends = Block::zeros(chunk);
        const Mask stops = ~Block::equal_bits(chunk, load_block(h + k)) | ends;
        if (stops != 0) {
            deeper = k;
            return (ends & stops & (0 - stops)) != 0;
        }
        chunk = load_block(needle + k + kWidth);
    }
}

// The same from the second chunk on, out of line, for a kernel that keeps
// only the first chunk's compare in its loop (see verify).
KX_BLOCK_READS __attribute__((noinline)) inline bool occurs_past_first(const char *h, const char *needle,
                                                                       size_t &deeper) {
    return occurs_from(h, needle, load_block(needle + kWidth), kWidth, deeper);
}

// Whether the needle occurs at h, head being the needle's first block.
// With kFirstInline the chunks after the first are compared out of line.
template <bool kFirstInline>
__attribute__((always_inline)) inline bool occurs_at(const char *h, const char *needle, Vec head, size_t &deeper) {
    if constexpr (!kFirstInline) {
        return occurs_from(h, needle, head, 0, deeper);
    } else {
        const Mask ends = Block::zeros(head);
        const Mask stops = ~Block::equal_bits(head, load_block(h)) | ends;
        if (stops == 0) return occurs_past_first(h, needle, deeper);
        deeper = 0;
        return (ends & stops & (0 - stops)) != 0;
    }
}

// The first of the candidates (positions from p on) where the needle
// occurs, lowest first, in found, or the Two-Way search's answer once the
// verifying beyond the first chunks has spent the budget; false when
// neither.  kFirstInline leaves only the compare of the needle's first
// chunk in the caller, which decides for every needle of less than a
// block: a scan loop of 32-bit code, inlining the whole comparison in each
// of its steps, had too few vector registers left and kept its blocks in
// the stack.
template <bool kFirstInline = false>
__attribute__((always_inline)) inline bool verify(const char *p, Mask candidates, const char *needle, Vec head,
                                                  VerifyBudget &budget, char *&found) {
    for (; candidates != 0; candidates &= candidates - 1) {
        const char *q = p + lowest(candidates);
        size_t deeper;
        if (occurs_at<kFirstInline>(q, needle, head, deeper)) {
            found = const_cast<char *>(q);
            return true;
        }
        if (deeper != 0 && budget.spend(deeper, q)) [[unlikely]] {
            found = two_way_search(q + 1, needle);
            return true;
        }
    }
    return false;
}

// The first c in the haystack, or null: the search for a one-byte needle.
__attribute__((always_inline)) inline char *find_byte(const char *haystack, char c) {
    const Vec wanted = Block::splat(c);
    char *found = nullptr;
    scan_blocks(
        haystack, [&](size_t p, auto read) __attribute__((always_inline)) {
            const Vec block = read(haystack + p);
            const Mask z = Block::zeros(block), hits = Block::equal_bits(block, wanted);
            if ((z | hits) == 0) [[likely]]
                return false;
            const Mask before_end = z == 0 ? hits : hits & below_lowest(z);
            if (before_end != 0) found = const_cast<char *>(haystack + p + lowest(before_end));
            return true;
        });
    return found;
}
