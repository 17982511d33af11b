#include "strings/two_way.h"

namespace kx {

namespace {

// The start of the lexicographically greatest suffix of x[0, m) and that
// suffix's period, under the byte order or, when reversed, under the
// opposite order.  The suffix at i is the best so far; the one at j is
// compared with it k bytes in, and while they agree the suffix at i repeats
// with period p.  Linear in m: i + j + k grows on every step and stays
// below 3 m.
struct Suffix {
    size_t start, period;
};

Suffix greatest_suffix(const unsigned char *x, size_t m, bool reversed) {
    size_t i = 0, j = 1, k = 0, p = 1;
    while (j + k < m) {
        const unsigned a = x[i + k], b = x[j + k];
        if (a == b) {
            if (k + 1 == p) {
                j += p;
                k = 0;
            } else {
                ++k;
            }
        } else if (reversed ? b > a : b < a) {
            // No suffix that starts in (i, j + k] beats the one at i; the
            // bytes from i up to j + k repeat with period j + k + 1 - i.
            j += k + 1;
            k = 0;
            p = j - i;
        } else {
            i = j;
            ++j;
            k = 0;
            p = 1;
        }
    }
    return {i, p};
}

}  // namespace

// The needle x is cut at a critical position ell: x = u v with u = x[0, ell),
// where the local period equals the needle's period.  Each window of the
// haystack is compared with v left to right, then with u right to left: a
// mismatch in v at i rules out every shift up to i - ell; a match of v and a
// mismatch in u rules out every shift below the period.  When u is a suffix
// of v's first period the needle is periodic and a shift by the period keeps
// the needle's first m - period bytes matched (memory), so they are never
// compared twice; otherwise a shift past the longer of u and v is safe.
//
// The haystack's length is not known: the bytes of a window are checked for
// the terminator only as far as a window first reaches them, byte by byte,
// so no byte past the last window's end is ever read.
char *two_way_search(const char *h, const char *needle) {
    const auto *x = reinterpret_cast<const unsigned char *>(needle);
    const auto *y = reinterpret_cast<const unsigned char *>(h);
    size_t m = 0;
    while (x[m] != 0) ++m;
    if (m == 0) return const_cast<char *>(h);

    // The later of the two greatest suffixes starts at a critical position.
    const Suffix less = greatest_suffix(x, m, false), more = greatest_suffix(x, m, true);
    const size_t ell = less.start > more.start ? less.start : more.start;
    size_t period = less.start > more.start ? less.period : more.period;
    bool periodic = ell + period <= m;
    for (size_t i = 0; periodic && i < ell; ++i) periodic = x[i] == x[i + period];
    if (!periodic) period = (ell > m - ell ? ell : m - ell) + 1;

    size_t known = 0;   // y[0, known) holds no terminator
    size_t memory = 0;  // the window's first memory bytes are known to match
    for (size_t j = 0;;) {
        for (; known < j + m; ++known)
            if (y[known] == 0) return nullptr;
        size_t i = ell > memory ? ell : memory;
        while (i < m && x[i] == y[j + i]) ++i;
        if (i < m) {
            j += i - ell + 1;
            memory = 0;
            continue;
        }
        i = ell;
        while (i > memory && x[i - 1] == y[j + i - 1]) --i;
        if (i <= memory) return const_cast<char *>(h + j);
        j += period;
        memory = periodic ? m - period : 0;
    }
}

}  // namespace kx
