// The rows: every benchmarked function with its korvan routines and its
// peers, and the inputs they run on.  Both drivers (Google Benchmark in the
// 64-bit build, the timing loop of bench32.cpp) walk these tables; adding a
// function is one entry here.
#pragma once
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "harness.h"

namespace kxb {

inline constexpr size_t kLengths[] = {1, 7, 16, 31, 64, 256, 4096};
// Alignment 0: both strings start 64 bytes into a page.  Odd: the first
// string one byte later, the second three (so their offsets differ too).
inline constexpr size_t kAligns[] = {0, 1};

enum class Kind { Compare, CompareCase, Search, Span, Cspan, Count, Case, Utf8 };

using TwoFn = size_t (*)(const char *, const char *);  // the rows' common call shape

// One routine that does a function's work.  fn2, when set, runs after fn on
// the same string (the case conversions alternate lower and upper, so every
// call converts every letter).
struct StrImpl {
    const char *impl;
    bool korvan, is_export;
    const void *fn;
    const void *fn2 = nullptr;
};

struct StrFunction {
    const char *name;
    Kind kind;
    std::vector<StrImpl> impls;
};

// Calls one routine of the given kind; the drivers wrap this in their loop.
inline size_t call_impl(Kind kind, const void *fn, const void *fn2, char *a, const char *b) {
    switch (kind) {
    case Kind::Compare:
    case Kind::CompareCase:
        return size_t(reinterpret_cast<int32_t (*)(const char *, const char *)>(fn)(a, b));
    case Kind::Search:
        return size_t(reinterpret_cast<char *(*)(const char *, const char *)>(fn)(a, b));
    case Kind::Span:
    case Kind::Cspan:
    case Kind::Count:
        return reinterpret_cast<size_t (*)(const char *, const char *)>(fn)(a, b);
    case Kind::Case:
        reinterpret_cast<void (*)(char *)>(fn)(a);
        reinterpret_cast<void (*)(char *)>(fn2)(a);
        return 0;
    case Kind::Utf8:
        return reinterpret_cast<size_t (*)(const char *)>(fn)(a);
    }
    return 0;
}

// Every routine is called through its address, so the C library's
// functions run the variant its resolver bound and are never expanded as
// builtins.
inline const void *addr(const void *p) { return p; }
template <typename R, typename... A>
const void *addr(R (*f)(A...)) {
    return reinterpret_cast<const void *>(f);
}

// The bound loops need the 64-bit build; the 32-bit build leaves them out.
#if defined(__x86_64__)
#define KXB_BOUND(f) StrImpl{"bound", false, false, addr(&f)}
#else
#define KXB_BOUND(f) StrImpl{nullptr, false, false, nullptr}
#endif

inline std::vector<StrFunction> string_functions() {
    using I = StrImpl;
    std::vector<StrFunction> all = {
        {"Kx_strcmp", Kind::Compare,
         {I{"export", true, true, addr(&Kx_strcmp)}, I{"sse4.2", true, false, addr(&kx::strcmp_sse42)},
          I{"byte", true, false, addr(&kx::strcmp_byte)}, I{"glibc", false, false, addr(&strcmp)},
          KXB_BOUND(bound_strcmp)}},
        {"Kx_stricmp", Kind::CompareCase,
         {I{"export", true, true, addr(&Kx_stricmp)}, I{"direct", true, false, addr(&kx::stricmp)},
          I{"glibc", false, false, addr(&strcasecmp)}}},
        {"Kx_strstr", Kind::Search,
         {I{"export", true, true, addr(&Kx_strstr)}, I{"sse4.2", true, false, addr(&kx::strstr_sse42)},
          I{"byte", true, false, addr(&kx::strstr_byte)},
          I{"glibc", false, false, addr(static_cast<const char *(*)(const char *, const char *)>(&strstr))},
          KXB_BOUND(bound_strstr)}},
        {"Kx_strspn", Kind::Span,
         {I{"export", true, true, addr(&Kx_strspn)}, I{"sse4.2", true, false, addr(&kx::strspn_sse42)},
          I{"byte", true, false, addr(&kx::strspn_byte)}, I{"glibc", false, false, addr(&strspn)},
          KXB_BOUND(bound_strspn)}},
        {"Kx_strcspn", Kind::Cspan,
         {I{"export", true, true, addr(&Kx_strcspn)}, I{"sse4.2", true, false, addr(&kx::strcspn_sse42)},
          I{"byte", true, false, addr(&kx::strcspn_byte)}, I{"glibc", false, false, addr(&strcspn)},
          KXB_BOUND(bound_strcspn)}},
        {"strCountInSet", Kind::Count,
         {I{"export", true, true, addr(&strCountInSet)},
          I{"sse4.2", true, false, addr(&kx::count_in_set_sse42)},
          I{"byte", true, false, addr(&kx::count_in_set_byte)},
          I{"loop", false, false, addr(&count_in_set_loop)}, KXB_BOUND(bound_count)}},
        {"Kx_strtolower+upper", Kind::Case,
         {I{"export", true, true, addr(&Kx_strtolower), addr(&Kx_strtoupper)},
          I{"sse4.2", true, false, addr(&kx::strtolower_sse42), addr(&kx::strtoupper_sse42)},
          I{"byte", true, false, addr(&kx::strtolower_byte), addr(&kx::strtoupper_byte)},
          I{"loop", false, false, addr(&tolower_loop), addr(&toupper_loop)}, KXB_BOUND(bound_case)}},
        {"strcount_UTF8", Kind::Utf8,
         {I{"export", true, true, addr(&strcount_UTF8)}, I{"sse4.2", true, false, addr(&kx::count_utf8_sse42)},
          I{"byte", true, false, addr(&kx::count_utf8_byte)}, I{"loop", false, false, addr(&utf8_loop)},
          KXB_BOUND(bound_utf8)}},
    };
    // Routines not in this build (weak and null), and the 32-bit build's
    // missing bound loops, are no rows.
    for (auto &f : all) {
        std::vector<StrImpl> kept;
        for (const auto &i : f.impls)
            if (i.impl && i.fn && (f.kind != Kind::Case || i.fn2 || (!i.korvan && !strcmp(i.impl, "bound"))))
                kept.push_back(i);
        f.impls = kept;
    }
    return all;
}

// The bytes of one row: a (the string, haystack or first string) and b (the
// second string, needle, set or range), both in memory of their own that
// lives as long as the process.
struct StrInput {
    char *a;
    char *b;
};

inline uint32_t next_random(uint64_t &s) {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return uint32_t(s >> 11);
}

inline StrInput make_input(Kind kind, size_t len, size_t align) {
    // Each input has two pages of its own plus room; 64 bytes in, so short
    // strings never cross a page and the 4 KiB ones cross one.
    char *mem_a = static_cast<char *>(aligned_alloc(4096, 3 * 4096));
    char *mem_b = static_cast<char *>(aligned_alloc(4096, 3 * 4096));
    memset(mem_a, 0, 3 * 4096);
    memset(mem_b, 0, 3 * 4096);
    char *a = mem_a + 64 + (align ? 1 : 0);
    char *b = mem_b + 64 + (align ? 3 : 0);
    uint64_t s = 0x9E3779B97F4A7C15ull ^ (uint64_t(kind) << 40) ^ len;
    auto letters = [&](const char *from, size_t n) {
        for (size_t i = 0; i < len; ++i) a[i] = from[next_random(s) % n];
    };
    switch (kind) {
    case Kind::Compare:  // equal strings: the whole length is compared
        letters("abcdefghijklmnopqrstuvwxyz", 26);
        memcpy(b, a, len);
        break;
    case Kind::CompareCase:  // equal but for case, every letter folded
        letters("abcdefghijklmnopqrstuvwxyz", 26);
        for (size_t i = 0; i < len; ++i) b[i] = char(a[i] - 32);
        break;
    case Kind::Search: {  // the needle (up to 8 bytes) first occurs at the end
        const size_t n = len < 8 ? len : 8;
        for (;;) {
            letters("abcdefghijklmnopqrstuvwxyz", 26);
            memcpy(b, a + len - n, n);
            b[n] = 0;
            if (strstr(a, b) == a + len - n) break;
        }
        break;
    }
    case Kind::Span:  // every byte in the set (a number): the span is the whole string
        strcpy(b, "0123456789.");
        letters(b, 11);
        break;
    case Kind::Cspan:  // no byte in the set
        strcpy(b, " \t\n,.;:!?");
        letters("abcdefghijklmnopqrstuvwxyz", 26);
        break;
    case Kind::Count:  // vowels among letters
        strcpy(b, "aeiou");
        letters("abcdefghijklmnopqrstuvwxyz", 26);
        break;
    case Kind::Case:  // mixed letters, digits and punctuation
        strcpy(b, "AZ");
        letters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,", 65);
        break;
    case Kind::Utf8: {  // text of one-, two- and three-byte characters
        strcpy(b, "\x80\xBF");
        static const char *const chars[] = {"a", "e", " ", "\xC3\xA9", "\xC3\xBC", "\xE2\x82\xAC", "\xE6\x97\xA5"};
        size_t i = 0;
        while (i < len) {
            const char *c = chars[next_random(s) % 7];
            for (; *c && i < len; ++c) a[i++] = *c;
        }
        break;
    }
    }
    a[len] = 0;
    return {a, b};
}

}  // namespace kxb
