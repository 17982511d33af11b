// The exports whose results depend on nothing but their inputs, each run on
// fixed inputs and folded into a hash of its own; every one of them has
// cases (the generator of the expected hashes fails otherwise).  The hosted generator
// (expected_main.cpp) runs this at build time on the build machine and
// writes the hashes into a header; the freestanding program (start.cpp)
// runs it again on an emulated processor and compares export by export.
// Nothing here uses the C library: the freestanding program has none.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "dispatch/export_list.h"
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

// What the program around the cases provides: three writable pages, each
// followed by an inaccessible one.
struct Env {
    char *guard[3];  // the first byte of each inaccessible page
};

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

inline void strings(const Env &env, Sinks &out) {
    Rng rng{12345};
    char a[600], b[600], t[40];
    for (unsigned n = 0; n < 1500; ++n) {
        // Lengths up to 60 mostly, now and then a few hundred bytes.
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
        out.add(k_Kx_strcmp, uint32_t(Kx_strcmp(x, y)));
        out.add(k_Kx_strcmp, uint32_t(Kx_strcmp(y, x)));
        out.add(k_Kx_stricmp, uint32_t(Kx_stricmp(x, y)));
        out.add(k_Kx_stricmp, uint32_t(Kx_stricmp(y, x)));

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
        const char *set = place(env.guard[2], t, lt, rng.below(20));
        const char *found = Kx_strstr(x, set);
        out.add(k_Kx_strstr, found ? uint64_t(found - x) : ~0ull);
        out.add(k_Kx_strspn, Kx_strspn(x, set));
        out.add(k_Kx_strcspn, Kx_strcspn(x, set));
        out.add(k_strCountInSet, strCountInSet(x, set));
        out.add(k_strcount_UTF8, strcount_UTF8(x));

        char *s = place(env.guard[0], a, la, where);
        if (where > 0) s[la + 1] = 'Q';  // must stay as it is
        (n & 1 ? Kx_strtoupper : Kx_strtolower)(s);
        const Export e = n & 1 ? k_Kx_strtoupper : k_Kx_strtolower;
        for (size_t i = 0; i <= la; ++i) out.add(e, uint8_t(s[i]));
        if (where > 0) out.add(e, uint8_t(s[la + 1]));
    }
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

inline void run(const Env &env, Sinks &out) {
    strings(env, out);
    arithmetic(out);
    generators(out);
}

}  // namespace kxfree
