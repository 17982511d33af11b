// The exports whose results depend on nothing but their inputs, each run on
// fixed inputs and folded into a hash of its own; every one of them has
// cases (the generator of the expected hashes fails otherwise).  The hosted generator
// (expected_main.cpp) runs this at build time on the build machine, with
// the byte-at-a-time variants for the string exports, and writes the hashes
// into a header; the freestanding program (program.cpp) runs it again on an
// emulated processor, with the exports and with every variant it can run,
// and compares export by export.
// Nothing here uses the C library: the freestanding program has none.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "dispatch/export_list.h"
#include "dispatch/registry.h"
#include "korvan.h"
#include "support/generator_cases.h"

namespace kxfree {

// The hashed exports: those of the list whose results depend on nothing but
// their inputs, every family but the processor's and the physical seed's.
// A new family must say here whether it is hashed.
#define KXFREE_IF_processor(...)
#define KXFREE_IF_seed(...)
#define KXFREE_IF_strings(...) __VA_ARGS__
#define KXFREE_IF_division(...) __VA_ARGS__
#define KXFREE_IF_rounding(...) __VA_ARGS__
#define KXFREE_IF_generator(...) __VA_ARGS__
// The string exports, whose variants the freestanding program also runs
// one by one: KXFREE_IF_STRING_##family(text) is text for those alone.
#define KXFREE_IF_STRING_processor(...)
#define KXFREE_IF_STRING_seed(...)
#define KXFREE_IF_STRING_strings(...) __VA_ARGS__
#define KXFREE_IF_STRING_division(...)
#define KXFREE_IF_STRING_rounding(...)
#define KXFREE_IF_STRING_generator(...)

enum Export : unsigned {
#define KXFREE_ENUM(name, family, ...) KXFREE_IF_##family(k_##name, )
    KX_EXPORTS(KXFREE_ENUM)
#undef KXFREE_ENUM
        kExportCount
};

inline const char *export_name(unsigned e) {
    static const char *const names[] = {
#define KXFREE_NAME(name, family, ...) KXFREE_IF_##family(#name, )
        KX_EXPORTS(KXFREE_NAME)
#undef KXFREE_NAME
    };
    return names[e];
}

// The string routines the cases call: the exports themselves, or (in the
// freestanding program) one variant of an export's list in its place.
struct StringFns {
#define KXFREE_FIELD(name, family, ...) KXFREE_IF_STRING_##family(decltype(&::name) name = ::name;)
    KX_EXPORTS(KXFREE_FIELD)
#undef KXFREE_FIELD
};

inline bool same_text(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

inline bool is_string_export(unsigned e) {
#define KXFREE_IS(export_name, family, ...) KXFREE_IF_STRING_##family(if (e == k_##export_name) return true;)
    KX_EXPORTS(KXFREE_IS)
#undef KXFREE_IS
    return false;
}

// The string export of that name, or -1.
inline int string_export(const char *name) {
#define KXFREE_FIND(export_name, family, ...) \
    KXFREE_IF_STRING_##family(if (same_text(name, #export_name)) return k_##export_name;)
    KX_EXPORTS(KXFREE_FIND)
#undef KXFREE_FIND
    return -1;
}

inline void use_variant(StringFns &fns, int e, const void *address) {
#define KXFREE_USE(export_name, family, ...)                              \
    KXFREE_IF_STRING_##family(if (e == k_##export_name) fns.export_name = \
                                  reinterpret_cast<decltype(fns.export_name)>(const_cast<void *>(address));)
    KX_EXPORTS(KXFREE_USE)
#undef KXFREE_USE
}

// The byte-at-a-time variants, the last of each list, which need nothing
// of the processor: the reference that the exports and every other variant
// must agree with.
inline StringFns reference_fns() {
    StringFns fns;
    for (uint32_t s = 0; s < kx::slot_view_count; ++s) {
        const kx::SlotView &view = kx::slot_views[s];
        const int e = string_export(view.export_name);
        if (e >= 0) use_variant(fns, e, view.variant_address(view.variant_count() - 1));
    }
    return fns;
}

// FNV-1a per export, over 64-bit values byte by byte.
struct Sinks {
    uint64_t hash[kExportCount];
    uint32_t count[kExportCount];
    Sinks() {
        for (unsigned e = 0; e < kExportCount; ++e) hash[e] = 0xCBF29CE484222325ull, count[e] = 0;
    }
    void add(Export e, uint64_t v) {
        for (int i = 0; i < 8; ++i) hash[e] = (hash[e] ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        ++count[e];
    }
};

// What the program around the cases provides: writable pages, three of
// them followed by an inaccessible one, two by a readable one.
struct Env {
    char *guard[3];  // the first byte of each inaccessible page
    char *cross[2];  // the first byte of a readable page after a readable one
};

// The pages the program around the cases provides, kPages of them from
// base, and which of them it makes inaccessible.
inline constexpr unsigned kPages = 8;
inline constexpr unsigned kGuardPages[3] = {2, 5, 7};
inline Env env_at(char *base) {
    return {{base + 2 * 4096, base + 5 * 4096, base + 7 * 4096}, {base + 1 * 4096, base + 4 * 4096}};
}

// xorshift32: the same inputs in both programs, without the C library.
struct Rng {
    uint32_t s;
    uint32_t next() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return s;
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

inline size_t length(const char *s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

inline uint64_t bits(double d) {
    uint64_t u;
    __builtin_memcpy(&u, &d, sizeof u);
    return u;
}

inline uint32_t bits(float f) {
    uint32_t u;
    __builtin_memcpy(&u, &f, sizeof u);
    return u;
}

// Copies n bytes and a terminator so that they end `before` bytes ahead of
// the guard page (0: the terminator is the last readable byte).
inline char *place(char *guard, const char *s, size_t n, size_t before) {
    char *p = guard - before - n - 1;
    for (size_t i = 0; i < n; ++i) p[i] = s[i];
    p[n] = 0;
    return p;
}

// A string of n bytes from a small alphabet (so that sets and needles
// match often), with now and then a byte of the upper half or a UTF-8 lead.
inline void make(Rng &rng, char *out, size_t n) {
    static const char alphabet[] = "abcABCxyzXYZ019 .-\xc3\xa9\xe2\x82\xac\x80\xff";
    for (size_t i = 0; i < n; ++i) out[i] = alphabet[rng.below(sizeof alphabet - 1)];
    out[n] = 0;
}

// The x87 rounding control and, where SSE is usable, MXCSR's: mode 0 to 3
// is to nearest, down, up, toward zero in both encodings.
__attribute__((target("sse"))) inline void set_mxcsr_rounding(unsigned mode) {
    uint32_t csr;
    __asm__ volatile("stmxcsr %0" : "=m"(csr));
    csr = (csr & ~0x6000u) | (mode << 13);
    __asm__ volatile("ldmxcsr %0" : : "m"(csr));
}
inline void set_rounding(unsigned mode) {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = uint16_t((cw & ~0x0C00u) | (mode << 10));
    __asm__ volatile("fldcw %0" : : "m"(cw));
#if !defined(__x86_64__)
    if (InstructionSet() >= 3)
#endif
        set_mxcsr_rounding(mode);
}

// Each string export on one case, folded into its own hash: x and y
// compared both ways; t searched for in x and taken as x's set.
inline void compare(const StringFns &f, Sinks &out, const char *x, const char *y) {
    out.add(k_Kx_strcmp, uint32_t(f.Kx_strcmp(x, y)));
    out.add(k_Kx_strcmp, uint32_t(f.Kx_strcmp(y, x)));
    out.add(k_Kx_stricmp, uint32_t(f.Kx_stricmp(x, y)));
    out.add(k_Kx_stricmp, uint32_t(f.Kx_stricmp(y, x)));
}

inline void search(const StringFns &f, Sinks &out, const char *x, const char *t) {
    const char *found = f.Kx_strstr(x, t);
    out.add(k_Kx_strstr, found ? uint64_t(found - x) : ~0ull);
    out.add(k_Kx_strspn, f.Kx_strspn(x, t));
    out.add(k_Kx_strcspn, f.Kx_strcspn(x, t));
    out.add(k_strCountInSet, f.strCountInSet(x, t));
    out.add(k_strcount_UTF8, f.strcount_UTF8(x));
}

// a (n bytes) converted in place where it ends `before` bytes ahead of the
// guard page; the byte after its terminator, when there is one, must stay.
inline void convert(const StringFns &f, Sinks &out, char *guard, const char *a, size_t n, size_t before, bool upper) {
    char *s = place(guard, a, n, before);
    if (before > 0) s[n + 1] = 'Q';
    (upper ? f.Kx_strtoupper : f.Kx_strtolower)(s);
    const Export e = upper ? k_Kx_strtoupper : k_Kx_strtolower;
    for (size_t i = 0; i <= n; ++i) out.add(e, uint8_t(s[i]));
    if (before > 0) out.add(e, uint8_t(s[n + 1]));
}

// Random strings, mostly short, now and then a few hundred bytes.
inline void random_strings(const Env &env, const StringFns &f, Sinks &out) {
    Rng rng{12345};
    char a[600], b[600], t[40];
    for (unsigned n = 0; n < 1500; ++n) {
        const size_t la = n % 50 == 0 ? 200 + rng.below(380) : rng.below(60);
        make(rng, a, la);
        // b: a copy of a with one change (or none), or a fresh string.
        size_t lb = la;
        for (size_t i = 0; i <= la; ++i) b[i] = a[i];
        switch (rng.below(4)) {
        case 0: make(rng, b, lb = rng.below(60)); break;
        case 1:
            if (la) b[rng.below(uint32_t(la))] ^= 0x20;
            break;  // a case flip, or another byte
        case 2: lb = la ? rng.below(uint32_t(la)) : 0, b[lb] = 0; break;
        default: break;
        }
        const size_t where = n % 3 == 0 ? 0 : rng.below(40);
        const char *x = place(env.guard[0], a, la, where);
        const char *y = place(env.guard[1], b, lb, n % 2 ? 0 : rng.below(40));
        compare(f, out, x, y);

        // Needles and sets: a piece of a (a match), or a fresh short string.
        size_t lt;
        if (la && rng.below(2)) {
            const size_t from = rng.below(uint32_t(la));
            lt = rng.below(uint32_t(la - from < 20 ? la - from + 1 : 21));
            for (size_t i = 0; i < lt; ++i) t[i] = a[from + i];
            t[lt] = 0;
        } else {
            make(rng, t, lt = rng.below(24));
        }
        search(f, out, x, place(env.guard[2], t, lt, rng.below(20)));
        convert(f, out, env.guard[0], a, la, where, n & 1);
    }
}

// Strings, their partners and their needles ending at every offset of a
// 64-byte block before the guard page, at lengths around one to four
// blocks of 16, 32 and 64 bytes.
inline void block_ends(const Env &env, const StringFns &f, Sinks &out) {
    static const uint8_t lengths[] = {0,  1,  2,  3,  7,  15,  16,  17,  31,  32, 33,
                                      47, 63, 64, 65, 95, 127, 128, 129, 191, 255};
    Rng rng{2024};
    char a[260], b[260];
    for (size_t before = 0; before < 64; ++before)
        for (unsigned k = 0; k < sizeof lengths; ++k) {
            const size_t la = lengths[k];
            make(rng, a, la);
            size_t lb = la;
            for (size_t i = 0; i <= la; ++i) b[i] = a[i];
            // Equal, one change (at the last byte or anywhere), or a prefix.
            if (la && k % 3 == 1) b[before & 1 ? la - 1 : rng.below(uint32_t(la))] ^= 0x20;
            if (la && k % 3 == 2) b[lb = la - 1] = 0;
            const char *x = place(env.guard[0], a, la, before);
            compare(f, out, x, place(env.guard[1], b, lb, (before * 5 + k) % 64));
            // The needle: a's last bytes, ending at the same offset.
            const size_t lt = la < 1 + before % 24 ? la : 1 + before % 24;
            search(f, out, x, place(env.guard[2], a + la - lt, lt, before));
            convert(f, out, env.guard[0], a, la, before, k & 1);
        }
}

// Matches that straddle a 64-byte boundary of the haystack by every useful
// amount, each after a near miss one block earlier, and needles that end at
// the haystack's terminator or are cut off by it.
inline void straddles(const Env &env, const StringFns &f, Sinks &out) {
    static const uint8_t needles[] = {1, 2, 3, 4, 5, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65};
    Rng rng{31337};
    char h[260], t[70];
    const size_t lh = 256;
    for (size_t m : needles) {
        for (size_t i = 0; i < m; ++i) t[i] = "ab"[rng.below(2)];
        t[m] = 0;
        const size_t cuts[] = {0, 1, m / 2, m - 1, m};
        for (size_t cut : cuts) {
            for (size_t i = 0; i < lh; ++i) h[i] = "ab"[rng.below(2)];
            char *x = place(env.guard[0], h, lh, rng.below(64));
            // The third boundary, so that the near miss fits a block before.
            const size_t at = ((64 - (uintptr_t(x) & 63)) & 63) + 128 - cut;
            if (at >= 64) {
                for (size_t i = 0; i < m; ++i) x[at - 64 + i] = t[i];
                x[at - 64 + m - 1] = 'z';
            }
            for (size_t i = 0; i < m; ++i) x[at + i] = t[i];
            search(f, out, x, place(env.guard[2], t, m, rng.below(64)));
        }
        // Found at the very end, then cut off by the terminator.
        for (size_t i = 0; i < lh; ++i) h[i] = "ab"[rng.below(2)];
        for (size_t i = 0; i < m; ++i) h[lh - m + i] = t[i];
        const char *needle = place(env.guard[2], t, m, m % 64);
        search(f, out, place(env.guard[0], h, lh, 0), needle);
        h[lh - m] = 'z';
        for (size_t i = 0; i + 1 < m; ++i) h[lh - m + 1 + i] = t[i];
        search(f, out, place(env.guard[0], h, lh, 0), needle);
    }
}

// Needles across each edge of the blocks a search of a short haystack
// reads from the haystack's start (32 bytes, then 64-byte blocks, and where
// the scan goes on after them), by one byte and by half the needle, after a
// near miss one block earlier, in haystacks of other letters that end at
// the occurrence or 20 or 100 bytes after it, at offsets all over a 64-byte
// block before the guard page.  The needles end 32 to 63 bytes before theirs, so
// that a search may read the 32 bytes from the needle's start.
inline void short_edges(const Env &env, const StringFns &f, Sinks &out) {
    static const uint16_t edges[] = {32, 64, 96, 128, 160, 192, 224, 256, 288, 320};
    static const uint8_t needles[] = {1, 2, 8, 31};
    Rng rng{2026};
    char h[460], t[40];
    unsigned k = 0;
    for (size_t m : needles) {
        for (size_t i = 0; i < m; ++i) t[i] = "ab"[rng.below(2)];
        t[m] = 0;
        for (size_t edge : edges) {
            const size_t cuts[] = {0, 1, m / 2};
            for (size_t c = 0; c < 3; ++c) {
                const size_t cut = cuts[c];
                if ((cut >= m && cut != 0) || (c > 0 && cut == cuts[c - 1])) continue;
                const size_t at = edge - cut, lh = at + m + (k % 3 == 0 ? 0 : k % 3 == 1 ? 20 : 100);
                for (size_t i = 0; i < lh; ++i) h[i] = "xyz"[rng.below(3)];
                for (size_t i = 0; at >= 64 && i + 1 < m; ++i) h[at - 64 + i] = t[i];
                for (size_t i = 0; i < m; ++i) h[at + i] = t[i];
                const char *x = place(env.guard[0], h, lh, k * 7 % 64);
                search(f, out, x, place(env.guard[2], t, m, 32 + k * 5 % 32));
                ++k;
            }
        }
    }
}

// Strings that run on across a page boundary into a readable page, from 1
// to 96 bytes before it (the widest first read, strcmp's 32 and 64 bytes),
// and needles and sets across another one: a read near the end of a page
// must see the bytes after it.
inline void page_crossings(const Env &env, const StringFns &f, Sinks &out) {
    static const uint8_t past[] = {0, 1, 2, 16, 32, 63, 100};
    Rng rng{4096};
    char a[200], b[200], t[40];
    for (size_t k = 1; k <= 96; ++k)
        for (size_t extra : past) {
            // extra 0: the terminator is the page's last byte.
            const size_t la = k - 1 + extra;
            make(rng, a, la);
            char *x = env.cross[0] - k;
            for (size_t i = 0; i <= la; ++i) x[i] = a[i];
            size_t lb = la;
            for (size_t i = 0; i <= la; ++i) b[i] = a[i];
            if (la > k && extra % 2) b[k + rng.below(uint32_t(la - k))] ^= 0x20;
            compare(f, out, x, place(env.guard[1], b, lb, rng.below(64)));
            // A piece of a from around the boundary, or a fresh string,
            // itself across the other boundary.
            const size_t from = k > 4 ? k - 4 : 0, lt = rng.below(uint32_t(la - from < 24 ? la - from + 1 : 24));
            for (size_t i = 0; i < lt; ++i) t[i] = a[from + i];
            if (rng.below(3) == 0) make(rng, t, lt);
            t[lt] = 0;
            char *needle = env.cross[1] - 1 - rng.below(uint32_t(lt + 1));
            for (size_t i = 0; i <= lt; ++i) needle[i] = t[i];
            search(f, out, x, needle);
            x[la + 1] = 'Q';  // must stay as it is
            (k & 1 ? f.Kx_strtoupper : f.Kx_strtolower)(x);
            const Export e = k & 1 ? k_Kx_strtoupper : k_Kx_strtolower;
            for (size_t i = 0; i <= la + 1; ++i) out.add(e, uint8_t(x[i]));
        }
}

// Sets of 0 to 5, 15-17, 31-33, 63-65 and 255 distinct bytes (the last one
// every byte there is), each on strings of its members that end at the
// terminator or at an outsider placed around block boundaries, and on
// strings of outsiders up to a member there.
inline void set_sizes(const Env &env, const StringFns &f, Sinks &out) {
    static const uint8_t sizes[] = {0, 1, 2, 3, 4, 5, 15, 16, 17, 31, 32, 33, 63, 64, 65, 255};
    static const uint8_t stops[] = {0, 1, 15, 16, 31, 32, 63, 64, 100, 129};
    Rng rng{99};
    char bytes[256], s[200];
    for (size_t size : sizes) {
        for (unsigned i = 0; i < 255; ++i) bytes[i] = char(i + 1);
        for (unsigned i = 254; i > 0; --i) {
            const unsigned j = rng.below(i + 1);
            const char c = bytes[i];
            bytes[i] = bytes[j], bytes[j] = c;
        }
        // bytes[0, size) is the set, bytes[size, 255) the outsiders.
        const size_t outsiders = 255 - size;
        const char *set = place(env.guard[2], bytes, size, rng.below(64));
        for (size_t stop : stops) {
            const size_t n = 130;
            for (size_t i = 0; i < n; ++i) {
                const bool member = size && (i < stop || !outsiders || rng.below(2));
                s[i] = member ? bytes[rng.below(uint32_t(size))] : bytes[size + rng.below(uint32_t(outsiders))];
            }
            if (outsiders && stop < n) s[stop] = bytes[size + rng.below(uint32_t(outsiders))];
            s[n] = 0;
            search(f, out, place(env.guard[0], s, n, rng.below(64)), set);
            search(f, out, place(env.guard[0], s, stop < n ? stop : n, 0), set);
            if (!outsiders) continue;
            for (size_t i = 0; i < n; ++i) s[i] = bytes[size + rng.below(uint32_t(outsiders))];
            if (size && stop < n) s[stop] = bytes[rng.below(uint32_t(size))];
            search(f, out, place(env.guard[0], s, n, rng.below(64)), set);
        }
    }
}

// The string cases by part, in their order: a wrong hash is traced to the
// parts it is wrong in.
struct StringPart {
    const char *name;
    void (*run)(const Env &, const StringFns &, Sinks &);
};
inline constexpr StringPart kStringParts[] = {
    {"random strings", random_strings},  {"block ends", block_ends}, {"straddles", straddles},
    {"short search edges", short_edges}, {"set sizes", set_sizes},   {"page crossings", page_crossings},
};
inline constexpr unsigned kStringPartCount = sizeof kStringParts / sizeof kStringParts[0];

inline void strings(const Env &env, Sinks &out, const StringFns &f = StringFns()) {
    for (const StringPart &part : kStringParts) part.run(env, f, out);
}

inline void arithmetic(Sinks &out) {
    Rng rng{777};
    const uint32_t edges[] = {1,          2,           3,           5,           7,           10,      641,
                              0x7FFFFFFF, 0x80000000u, 0x80000001u, 0xFFFFFFFFu, 0x55555555u, 0x10000, 0xFFFF};
    const unsigned n_edges = sizeof edges / sizeof edges[0];
    for (unsigned k = 0; k < 300; ++k) {
        uint32_t d = k < n_edges ? edges[k] : k < n_edges + 32 ? 1u << (k - n_edges) : rng.next() >> rng.below(32);
        if (d == 0) d = 3;
        DivisorU32 u;
        setdivisoru32(&u, d);
        out.add(k_setdivisoru32, u.multiplier | uint64_t(u.shift1) << 32 | uint64_t(u.shift2) << 40 |
                                     uint64_t(u.reserved[0]) << 48 | uint64_t(u.reserved[1]) << 56);
        const bool signed_ok = d <= 0x7FFFFFFFu;
        DivisorI32 s;
        if (signed_ok) {
            setdivisori32(&s, int32_t(d));
            out.add(k_setdivisori32, uint32_t(s.multiplier) | uint64_t(uint32_t(s.shift)) << 32);
        }
        for (unsigned j = 0; j < 60; ++j) {
            const uint32_t x = j < n_edges ? edges[j] ^ (j & 1 ? 0 : 0x80000000u) : rng.next();
            out.add(k_dividefixedu32, dividefixedu32(&u, x));
            if (signed_ok) out.add(k_dividefixedi32, uint32_t(dividefixedi32(&s, int32_t(x))));
        }
    }
    const double values[] = {0.0,           -0.0,          0.5,
                             1.5,           2.5,           -0.5,
                             -1.5,          -2.5,          0.49999999999999994,
                             1e9 + 0.5,     2147483647.0,  2147483647.5,
                             2147483648.0,  -2147483648.0, -2147483648.5,
                             -2147483649.0, 1e300,         4.9e-324,
                             123456.75,     -7.25e6};
    for (unsigned mode = 0; mode < 4; ++mode) {
        set_rounding(mode);
        for (double v : values) {
            out.add(k_RoundD, uint32_t(RoundD(v)));
            out.add(k_RoundF, uint32_t(RoundF(float(v))));
        }
    }
    set_rounding(0);
}

// The export each generator result is hashed under: the first words after
// a seeding under the seeding's.
inline Export export_of(kxcases::Generator g, kxcases::Seeding s, kxcases::Output o) {
    using kxcases::Generator, kxcases::Output;
    const bool array = s == kxcases::Seeding::array;
    switch (g) {
    case Generator::mersenne:
        switch (o) {
        case Output::first: return array ? k_MersenneRandomInitByArrayD : k_MersenneRandomInitD;
        case Output::brandom: return k_MersenneBRandomD;
        case Output::random: return k_MersenneRandomD;
        case Output::irandom: return k_MersenneIRandomD;
        case Output::irandomx: return k_MersenneIRandomXD;
        }
        break;
    case Generator::mother:
        switch (o) {
        case Output::first: return k_MotherRandomInitD;
        case Output::brandom: return k_MotherBRandomD;
        case Output::random: return k_MotherRandomD;
        case Output::irandom:
        case Output::irandomx: return k_MotherIRandomD;
        }
        break;
    case Generator::sfmt:
        switch (o) {
        case Output::first: return array ? k_SFMTgenRandomInitByArrayD : k_SFMTgenRandomInitD;
        case Output::brandom: return k_SFMTgenBRandomD;
        case Output::random: return k_SFMTgenRandomD;
        case Output::irandom: return k_SFMTgenIRandomD;
        case Output::irandomx: return k_SFMTgenIRandomXD;
        }
        break;
    }
    __builtin_unreachable();
}

inline void generators(Sinks &out) {
    kxcases::generator_cases([&](kxcases::Generator g, kxcases::Seeding s, kxcases::Output o, uint64_t v) {
        out.add(export_of(g, s, o), v);
    });
}

inline void run(const Env &env, Sinks &out, const StringFns &f = StringFns()) {
    strings(env, out, f);
    arithmetic(out);
    generators(out);
}

}  // namespace kxfree
