// Whether a read can take its bytes from the stores just made before it:
// the stores that end a case conversion of t bytes (t < 32) at the start of
// a buffer, then one read of the same place, per line a way of storing and
// per column t.  A read that a store forwards costs about what no store
// costs; one that waits for the stores to reach the cache costs the wait.
//   pieces    16, 8, 4, 2 and 1 bytes following the bits of t (no overlap)
//   overlap   two pieces of the widest size up to t, the second ending at t
//   masked32  one AVX-512 store of 32 bytes under a mask of t bits
//   masked64  the same with 64 bytes
//   whole     32 bytes whatever t (writes past t: the case that forwards)
// The reads: the C library's strlen, a 32-byte and a 64-byte load, a byte.
// Prints ns per store-and-read, the least of 15 runs of 20000.  Run it
// pinned: taskset -c N korvan_store_forwarding.  korvan64 only.
#include <immintrin.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#define KXB_AVX512 "avx2,avx512f,avx512bw,avx512vl,bmi2"

namespace {

uint64_t now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

using Store = void (*)(char *p, const char *from, unsigned t);
using Read = size_t (*)(const char *p);

__attribute__((noinline)) void no_store(char *, const char *, unsigned) {}

__attribute__((noinline, target("avx2"))) void pieces(char *p, const char *from, unsigned t) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    __m128i rest = _mm256_castsi256_si128(v);
    if (t & 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), rest);
        rest = _mm256_extracti128_si256(v, 1);
        p += 16;
    }
    if (t & 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), rest);
        rest = _mm_srli_si128(rest, 8);
        p += 8;
    }
    uint32_t x = uint32_t(_mm_cvtsi128_si32(rest));
    if (t & 4) {
        memcpy(p, &x, 4);
        x = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(rest, 4)));
        p += 4;
    }
    if (t & 2) {
        memcpy(p, &x, 2);
        x >>= 16;
        p += 2;
    }
    if (t & 1) *p = char(x);
}

// Each piece is one load and one store of a fixed width.
template <unsigned W>
__attribute__((always_inline)) inline void piece(char *p, const char *from) {
    char bytes[W];
    memcpy(bytes, from, W);
    memcpy(p, bytes, W);
}

__attribute__((noinline)) void overlap(char *p, const char *from, unsigned t) {
    if (t >= 16) return piece<16>(p, from), piece<16>(p + t - 16, from + t - 16);
    if (t >= 8) return piece<8>(p, from), piece<8>(p + t - 8, from + t - 8);
    if (t >= 4) return piece<4>(p, from), piece<4>(p + t - 4, from + t - 4);
    if (t >= 2) return piece<2>(p, from), piece<2>(p + t - 2, from + t - 2);
    *p = *from;
}

__attribute__((noinline, target(KXB_AVX512))) void masked32(char *p, const char *from, unsigned t) {
    _mm256_mask_storeu_epi8(p, __mmask32(_bzhi_u32(~0u, t)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from)));
}

__attribute__((noinline, target(KXB_AVX512))) void masked64(char *p, const char *from, unsigned t) {
    _mm512_mask_storeu_epi8(p, _bzhi_u64(~uint64_t(0), t), _mm512_loadu_si512(from));
}

__attribute__((noinline, target("avx2"))) void whole(char *p, const char *from, unsigned) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from)));
}

__attribute__((noinline, target("avx2"))) size_t load32(const char *p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
}

__attribute__((noinline, target(KXB_AVX512))) size_t load64(const char *p) {
    const __m512i v = _mm512_loadu_si512(p);
    return _mm512_testn_epi8_mask(v, v);
}

__attribute__((noinline)) size_t load_byte(const char *p) { return uint8_t(p[0]); }

__attribute__((noinline)) size_t libc_strlen(const char *p) { return strlen(p); }

volatile size_t sink;

}  // namespace

int main() {
    if (!__builtin_cpu_supports("avx512bw") || !__builtin_cpu_supports("avx512vl")) {
        fprintf(stderr, "korvan_store_forwarding: this processor has no AVX-512 BW and VL\n");
        return 77;
    }
    const struct {
        const char *name;
        Store fn;
    } stores[] = {{"none", no_store},     {"pieces", pieces},     {"overlap", overlap},
                  {"masked32", masked32}, {"masked64", masked64}, {"whole", whole}};
    const struct {
        const char *name;
        Read fn;
    } reads[] = {{"strlen", libc_strlen}, {"load32", load32}, {"load64", load64}, {"byte", load_byte}};
    const unsigned lengths[] = {1, 3, 7, 8, 15, 16, 20, 31};
    alignas(64) static char buf[256], from[64];
    memset(from, 'y', sizeof from);
    for (const auto &r : reads) {
        printf("%-9s", r.name);
        for (unsigned t : lengths) printf(" %6u", t);
        printf("\n");
        for (const auto &s : stores) {
            printf("%-9s", s.name);
            for (unsigned t : lengths) {
                memset(buf, 'x', sizeof buf);
                char *p = buf + 64;
                p[t] = 0;
                Store volatile store_v = s.fn;
                Read volatile read_v = r.fn;
                const Store store = store_v;
                const Read read = read_v;
                size_t sum = 0;
                uint64_t best = ~uint64_t(0);
                for (int run = 0; run < 15; ++run) {
                    const uint64_t t0 = now_ns();
                    for (int i = 0; i < 20000; ++i) {
                        store(p, from, t);
                        sum += read(p);
                    }
                    const uint64_t d = now_ns() - t0;
                    if (d < best) best = d;
                }
                sink = sum;
                printf(" %6.2f", double(best) / 20000.0);
            }
            printf("\n");
        }
    }
    return 0;
}
