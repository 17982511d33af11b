// The strings the string functions are timed on, by korvan-info --bench and
// make bench (bench/bench.cpp): for each kind of call, a string of each
// length (and the set, needle or second string it goes with), copied to
// fresh random offsets every round, and the loop that calls a routine on
// them through a pointer.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dispatch/exports.h"

namespace kxb {

// Hides a value from the optimiser: it cannot see where a pointer leads.
template <typename T>
T opaque(T v) {
    __asm__ volatile("" : "+r"(v));
    return v;
}

// A routine's address, as the registry gives it, in its type.
template <typename F>
F fn_cast(const void *p) {
    return reinterpret_cast<F>(const_cast<void *>(p));
}

// What the strings of each kind hold is said at its case in Pool's
// constructor.  Case takes turns of the two conversions on one string;
// CaseThenRead reads the string with the C library's strlen after each, as
// a caller reads what it converted.
enum class Kind {
    Compare,
    CompareCase,
    Search,
    SearchAbsent,
    SearchHostile,
    Span,
    Cspan,
    Count,
    Case,
    CaseThenRead,
    Utf8
};

constexpr bool is_search(Kind k) { return k == Kind::Search || k == Kind::SearchAbsent || k == Kind::SearchHostile; }

inline constexpr size_t kMaxShift = 64;  // strings start at a random offset below this

inline uint32_t next_random(uint64_t &s) {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return uint32_t(s >> 11);
}

// The strings of one group at one length and the places they are copied
// to: up to 16 copies, taken in turn, so that no branch predictor learns
// one alignment.
struct Pool {
    Kind kind;
    size_t len;
    std::string a, b;  // the string (haystack, first) and the other (set, needle, second)
    struct Place {
        std::unique_ptr<char[]> mem_a, mem_b;
        char *a = nullptr, *b = nullptr;
    };
    std::vector<Place> places;

    Pool(Kind k, size_t n, size_t set_size);
    void scatter(std::mt19937_64 &rng) {
        for (auto &p : places) {
            p.a = p.mem_a.get() + rng() % kMaxShift;
            p.b = p.mem_b.get() + rng() % kMaxShift;
            memcpy(p.a, a.c_str(), a.size() + 1);
            memcpy(p.b, b.c_str(), b.size() + 1);
        }
    }
};

inline Pool::Pool(Kind k, size_t n, size_t set_size) : kind(k), len(n) {
    uint64_t s = 0x9E3779B97F4A7C15ull ^ (uint64_t(k) << 40) ^ (uint64_t(set_size) << 32) ^ n;
    auto letters = [&](const char *from) {
        const size_t m = strlen(from);
        a.resize(n);
        for (auto &c : a) c = from[next_random(s) % m];
    };
    static const char kLower[] = "abcdefghijklmnopqrstuvwxyz";
    static const char kMembers[] = "etaoinshrdlucmfwypvbgkjqxzETAOIN";
    static const char kStops[] = "0123456789!\"#$%&'()*+,-./:;<=>?@";
    switch (k) {
    case Kind::Compare:  // equal strings: the whole length is compared
        letters(kLower);
        b = a;
        break;
    case Kind::CompareCase:  // equal but for case, every letter folded
        letters(kLower);
        b = a;
        for (auto &c : b) c = char(c - 32);
        break;
    case Kind::Search:  // the needle, 8 bytes, first occurs at the end
        for (;;) {
            letters(kLower);
            b = a.substr(n - 8);
            if (a.find(b) == n - 8) break;
        }
        break;
    case Kind::SearchAbsent:  // an 8-byte needle of the same letters that does not occur
        letters(kLower);
        for (b = "needlexq"; a.find(b) != std::string::npos; b[next_random(s) % 8] = char('a' + next_random(s) % 26)) {}
        break;
    case Kind::SearchHostile:  // half the length in 'A' then 'B', in 'A' then 'B': at every byte a long near miss
        a.assign(n - 1, 'A').push_back('B');
        b.assign(n / 2 - 1, 'A').push_back('B');
        break;
    case Kind::Span:  // every byte in the set: the span is the whole string
        b.assign(kMembers, set_size);
        letters(b.c_str());
        break;
    case Kind::Cspan:  // no byte in the set
        b.assign(kStops, set_size);
        letters(kLower);
        break;
    case Kind::Count:  // letters and digits, of which the set is a part
        b.assign(kMembers, set_size);
        letters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        break;
    case Kind::Case:  // mixed letters, digits and punctuation
    case Kind::CaseThenRead: letters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,"); break;
    case Kind::Utf8: {  // one-, two- and three-byte characters
        static const char *const chars[] = {"a", "e", " ", "\xC3\xA9", "\xC3\xBC", "\xE2\x82\xAC", "\xE6\x97\xA5"};
        while (a.size() < n) a += chars[next_random(s) % 7];
        a.resize(n);
        while ((a.back() & 0xC0) == 0x80 || (a.back() & 0xC0) == 0xC0) a.back() = 'a';
        break;
    }
    }
    size_t copies = 16;
    while (copies > 1 && copies * n > 64 * 1024) copies /= 2;
    places.resize(copies);
    for (auto &p : places) {
        p.mem_a.reset(new char[n + kMaxShift + 64]());
        p.mem_b.reset(new char[std::max<size_t>(n, 64) + kMaxShift + 64]());
    }
}

// n calls over the pool's places; returns a checksum of the results that
// every correct routine gives (a comparison counts by its sign).
template <Kind K>
uint64_t string_loop(const Pool *pool, const void *fn, const void *fn2, uint64_t n) {
    const Pool::Place *const places = pool->places.data();
    const size_t mask = pool->places.size() - 1;
    uint64_t sum = 0;
    if constexpr (K == Kind::Case) {
        auto *const f = opaque(fn_cast<kx::CaseFn>(fn));
        auto *const g = opaque(fn_cast<kx::CaseFn>(fn2));
        const size_t last = pool->len - 1;
        for (uint64_t i = 0; i < n; ++i) {
            char *a = places[i & mask].a;
            f(a);
            g(a);
            sum += uint8_t(a[0]) + uint8_t(a[last]);
        }
    } else if constexpr (K == Kind::CaseThenRead) {
        auto *const f = opaque(fn_cast<kx::CaseFn>(fn));
        auto *const g = opaque(fn_cast<kx::CaseFn>(fn2));
        auto *const read = opaque(static_cast<size_t (*)(const char *)>(&strlen));
        for (uint64_t i = 0; i < n; ++i) {
            char *a = places[i & mask].a;
            f(a);
            sum += read(a);
            g(a);
            sum += read(a);
        }
    } else if constexpr (K == Kind::Utf8) {
        auto *const f = opaque(fn_cast<kx::Utf8CountFn>(fn));
        for (uint64_t i = 0; i < n; ++i) sum += f(places[i & mask].a);
    } else if constexpr (K == Kind::Compare || K == Kind::CompareCase) {
        auto *const f = opaque(fn_cast<int (*)(const char *, const char *)>(fn));
        for (uint64_t i = 0; i < n; ++i) {
            const int c = f(places[i & mask].a, places[i & mask].b);
            sum += c < 0 ? 1 : c > 0 ? 2 : 3;
        }
    } else if constexpr (is_search(K)) {
        auto *const f = opaque(fn_cast<const char *(*)(const char *, const char *)>(fn));
        for (uint64_t i = 0; i < n; ++i) {
            const Pool::Place &p = places[i & mask];
            sum += uint64_t(f(p.a, p.b) - p.a);
        }
    } else {
        auto *const f = opaque(fn_cast<kx::SetScanFn>(fn));
        for (uint64_t i = 0; i < n; ++i) sum += f(places[i & mask].a, places[i & mask].b);
    }
    return sum;
}

using Runner = std::function<uint64_t(uint64_t)>;

inline Runner string_runner(const Pool *pool, const void *fn, const void *fn2) {
    switch (pool->kind) {
    case Kind::Compare: return [=](uint64_t n) { return string_loop<Kind::Compare>(pool, fn, fn2, n); };
    case Kind::CompareCase: return [=](uint64_t n) { return string_loop<Kind::CompareCase>(pool, fn, fn2, n); };
    case Kind::Search: return [=](uint64_t n) { return string_loop<Kind::Search>(pool, fn, fn2, n); };
    case Kind::SearchAbsent: return [=](uint64_t n) { return string_loop<Kind::SearchAbsent>(pool, fn, fn2, n); };
    case Kind::SearchHostile: return [=](uint64_t n) { return string_loop<Kind::SearchHostile>(pool, fn, fn2, n); };
    case Kind::Span: return [=](uint64_t n) { return string_loop<Kind::Span>(pool, fn, fn2, n); };
    case Kind::Cspan: return [=](uint64_t n) { return string_loop<Kind::Cspan>(pool, fn, fn2, n); };
    case Kind::Count: return [=](uint64_t n) { return string_loop<Kind::Count>(pool, fn, fn2, n); };
    case Kind::Case: return [=](uint64_t n) { return string_loop<Kind::Case>(pool, fn, fn2, n); };
    case Kind::CaseThenRead: return [=](uint64_t n) { return string_loop<Kind::CaseThenRead>(pool, fn, fn2, n); };
    case Kind::Utf8: return [=](uint64_t n) { return string_loop<Kind::Utf8>(pool, fn, fn2, n); };
    }
    return nullptr;
}

}  // namespace kxb
